/*
 * Makes app records and forwards calls to them through a weak reference that is locked for each
 * call. If the record is gone, setters and actions do nothing, and getters return an empty value,
 * false or 0. The factories at the end read the app's id, run id and version through those same
 * getters and pass them to the new event, widget or play. A wrapper without a record therefore
 * still returns an object, but with an empty id and run id.
 */
#include "tracker/OLV_App.h"

#include "tracker/KitTables.h"
#include "tracker/OLV_Action.h"
#include "tracker/OLV_Event.h"
#include "tracker/OLV_MusicPlay.h"
#include "tracker/OLV_Ver.h"
#include "tracker/OLV_VideoPlay.h"
#include "tracker/OLV_Widget.h"

namespace qf::tracker {

// The wrapper owns the record through mapp_, while the methods reach it through mpapp_. Both must
// be set: without the first the record would expire on return, without the second every call would
// find nothing.
std::shared_ptr<OLV_App> OLV_App::make(std::string id) {
  auto wrapper = std::make_shared<OLV_App>();
  wrapper->mapp_ = std::make_shared<App>(std::move(id));
  wrapper->mpapp_ = wrapper->mapp_;
  return wrapper;
}

// Checks both tables, so free text can't pass for a known app: a name X found in either one is
// stored as "ERR:X", and other names are kept unchanged.
std::shared_ptr<OLV_App> OLV_App::initAppwithStr(const std::string& name) {
  const bool reserved = tables::isAppName(name) || tables::isSystemApp(name);
  return make(reserved ? "ERR:" + name : name);
}

std::shared_ptr<OLV_App> OLV_App::initAppwithEnum(int32_t index) { return make(tables::appName(index)); }

std::shared_ptr<OLV_App> OLV_App::initAppwithQuorUI(int32_t index) { return make(tables::systemApp(index)); }

// Runs one expression on the locked record, which must be written in terms of a. The lock keeps
// the App alive until the expression ends, even if its owner lets go meanwhile. The do/while
// wrapper makes the macro a single statement that takes a semicolon.
#define QF_WITH_APP(expr)              \
  do {                                 \
    if (auto a = mpapp_.lock()) expr;  \
  } while (0)

void OLV_App::setSignedUserId(const std::string& uid) { QF_WITH_APP(a->setSignedUserId(uid)); }
std::string OLV_App::getSignedUserId() const {
  auto a = mpapp_.lock();
  return a ? a->userId : std::string();
}
void OLV_App::setAppStore(int32_t index) { QF_WITH_APP(a->setAppStore(index)); }
std::string OLV_App::getAppStore() const {
  auto a = mpapp_.lock();
  return a ? a->appstore : std::string();
}
void OLV_App::setChannel(const std::string& channel) { QF_WITH_APP(a->setChannel(channel)); }
void OLV_App::setStartFrom(const std::string& from) { QF_WITH_APP(a->setStartFrom(from)); }
// False can mean that the flag is off or that there is no record.
bool OLV_App::getUserHolder() const {
  auto a = mpapp_.lock();
  return a && a->userHolder;
}
void OLV_App::setUserHolder(bool holder) { QF_WITH_APP(a->userHolder = holder); }
bool OLV_App::getStoreHolder() const {
  auto a = mpapp_.lock();
  return a && a->storeHolder;
}
void OLV_App::setStoreHolder(bool holder) { QF_WITH_APP(a->storeHolder = holder); }

void OLV_App::addPropwithStr(const std::string& key, const std::string& value) {
  QF_WITH_APP(a->addPropwithStr(key, value));
}
void OLV_App::addPropwithEnum(int32_t keyIndex, const std::string& value) {
  QF_WITH_APP(a->addPropwithEnum(keyIndex, value));
}
void OLV_App::addStatswithStr(const std::string& key, const std::string& value) {
  QF_WITH_APP(a->addStatswithStr(key, value));
}
void OLV_App::addStatswithEnum(int32_t keyIndex, const std::string& value) {
  QF_WITH_APP(a->addStatswithEnum(keyIndex, value));
}

void OLV_App::run() { QF_WITH_APP(a->addAction("run")); }
void OLV_App::ready() { QF_WITH_APP(a->addAction("ready")); }
void OLV_App::deactive() { QF_WITH_APP(a->addAction("deactive")); }
// The description goes in with the action itself, so no later setDes on a view is needed.
void OLV_App::deactive(const std::string& des) { QF_WITH_APP(a->addAction("deactive", des)); }
void OLV_App::exit() { QF_WITH_APP(a->addAction("exit")); }
void OLV_App::exit(const std::string& des) { QF_WITH_APP(a->addAction("exit", des)); }
void OLV_App::login(const std::string& uid) { QF_WITH_APP(a->login(uid)); }
void OLV_App::logout() { QF_WITH_APP(a->logout()); }

#undef QF_WITH_APP

// The version travels as a live view, but the event takes a snapshot of it, so a later change to
// the app's version doesn't reach events already made.
std::shared_ptr<OLV_Event> OLV_App::createEventwithEnum(int32_t evt) const {
  return OLV_Event::initEvent(getId(), getRunId(), getVersion(), evt);
}

std::shared_ptr<OLV_Event> OLV_App::createEventwithStr(const std::string& evtid) const {
  return OLV_Event::initEvent(getId(), getRunId(), getVersion(), evtid);
}

std::shared_ptr<OLV_Widget> OLV_App::createWidget(const std::string& wid) const {
  return OLV_Widget::initWidget(getId(), getRunId(), getVersion(), wid);
}

std::shared_ptr<OLV_VideoPlay> OLV_App::createVideoPlay() const {
  return OLV_VideoPlay::initVideoPlay(getId(), getRunId(), getVersion());
}

// Uses the form without a widget id, so the play's widgetId stays empty.
std::shared_ptr<OLV_MusicPlay> OLV_App::createMusicPlay() const {
  return OLV_MusicPlay::initMusicPlay(getId(), getRunId(), getVersion());
}

std::string OLV_App::getId() const {
  auto a = mpapp_.lock();
  return a ? a->id : std::string();
}
std::string OLV_App::getRunId() const {
  auto a = mpapp_.lock();
  return a ? a->runId : std::string();
}
// Returns the timestamp stored in the record, not a fresh clock reading.
int64_t OLV_App::getCurTime() const {
  auto a = mpapp_.lock();
  return a ? a->timestamp : 0;
}
// Follows version without a check of its own, so a live App must hold a Version.
std::string OLV_App::getAppVersion() const {
  auto a = mpapp_.lock();
  return a ? a->version->validText() : std::string();
}

// Never returns null. The view holds the version weakly and doesn't keep it alive; with no app it
// designates nothing, which the event and play factories accept.
std::shared_ptr<OLV_Ver> OLV_App::getVersion() const {
  auto view = std::make_shared<OLV_Ver>();
  auto a = mpapp_.lock();
  view->setMpver(a ? std::weak_ptr<Version>(a->version) : std::weak_ptr<Version>());
  return view;
}

// Returns a copy, so changes to the map don't reach the record.
std::map<std::string, std::string> OLV_App::getProps() const {
  auto a = mpapp_.lock();
  return a ? a->props : std::map<std::string, std::string>();
}

// Makes new wrappers on each call, in the order of the pending list. They don't own the actions;
// holding a view doesn't keep its entry alive.
std::vector<std::shared_ptr<OLV_Action>> OLV_App::getActs() const {
  std::vector<std::shared_ptr<OLV_Action>> views;
  if (auto a = mpapp_.lock()) {
    for (const auto& act : a->acts) {
      auto view = std::make_shared<OLV_Action>();
      view->setMpact(act);
      views.push_back(std::move(view));
    }
  }
  return views;
}

}  // namespace qf::tracker
