/*
 * Creates widget records and makes events, video plays and music plays that carry the widget's app
 * id, run id, version and id. Reads and property edits go to the live record through a weak
 * pointer, while the create methods work on a copy taken at the time of the call. What they make
 * is thus independent of later changes to the widget.
 */
#include "tracker/OLV_Widget.h"

#include "tracker/KitUtil.h"
#include "tracker/OLV_Event.h"
#include "tracker/OLV_MusicPlay.h"
#include "tracker/OLV_VideoPlay.h"

namespace qf::tracker {

// Fills the record field by field and stamps it with the current time in milliseconds. A null ver
// gives a default Version.
std::shared_ptr<OLV_Widget> OLV_Widget::initWidget(const std::string& appId, const std::string& runId,
                                                   const std::shared_ptr<OLV_Ver>& ver, const std::string& wid) {
  auto wrapper = std::make_shared<OLV_Widget>();
  wrapper->mwdt_ = std::make_shared<Widget>();
  Widget& w = *wrapper->mwdt_;
  w.appId = appId;
  w.appRunId = runId;
  w.appVer = ver ? ver->snapshot() : Version{};
  w.id = wid;
  w.timestamp = getCurrentTimeMs();
  // Makes the new record the one the other methods reach.
  wrapper->mpwdt_ = wrapper->mwdt_;
  return wrapper;
}

std::string OLV_Widget::getId() const {
  auto w = mpwdt_.lock();
  return w ? w->id : std::string();
}
std::string OLV_Widget::getAppId() const {
  auto w = mpwdt_.lock();
  return w ? w->appId : std::string();
}
// Gives the validText() form, whereas textVersion below hands on the toString() form.
std::string OLV_Widget::getAppVersion() const {
  auto w = mpwdt_.lock();
  return w ? w->appVer.validText() : std::string();
}
std::string OLV_Widget::getAppRunId() const {
  auto w = mpwdt_.lock();
  return w ? w->appRunId : std::string();
}
int64_t OLV_Widget::getTimestamp() const {
  auto w = mpwdt_.lock();
  return w ? w->timestamp : 0;
}
void OLV_Widget::addPropwithStr(const std::string& key, const std::string& value) {
  if (auto w = mpwdt_.lock()) w->addPropwithStr(key, value);
}
void OLV_Widget::addPropwitEnum(int32_t keyIndex, const std::string& value) {
  if (auto w = mpwdt_.lock()) w->addPropwitEnum(keyIndex, value);
}
std::map<std::string, std::string> OLV_Widget::getProps() const {
  auto w = mpwdt_.lock();
  return w ? w->props : std::map<std::string, std::string>();
}

Widget OLV_Widget::snapshot() const {
  auto w = mpwdt_.lock();
  return w ? *w : Widget{};
}

// Parses the text into a fresh OLV_Ver, so the result shares nothing with the widget's own
// version.
std::shared_ptr<OLV_Ver> OLV_Widget::textVersion(const Widget& w) const {
  auto ver = std::make_shared<OLV_Ver>();
  ver->setVersion(w.appVer.toString());
  return ver;
}

// Reading all the fields from one snapshot keeps them from the same record even if the widget goes
// away during the call.
std::shared_ptr<OLV_Event> OLV_Widget::createEventwithEnum(int32_t evt) const {
  const Widget w = snapshot();
  return OLV_Event::initEvent(w.appId, w.appRunId, textVersion(w), w.id, evt);
}

std::shared_ptr<OLV_Event> OLV_Widget::createEventwitStr(const std::string& evtid) const {
  const Widget w = snapshot();
  return OLV_Event::initEvent(w.appId, w.appRunId, textVersion(w), w.id, evtid);
}

// Without a record, the play is still made, from the values of a default Widget.
std::shared_ptr<OLV_VideoPlay> OLV_Widget::createVideoPlay() const {
  const Widget w = snapshot();
  return OLV_VideoPlay::initVideoPlay(w.appId, w.appRunId, textVersion(w), w.id);
}

std::shared_ptr<OLV_MusicPlay> OLV_Widget::createMusicPlay() const {
  const Widget w = snapshot();
  return OLV_MusicPlay::initMusicPlay(w.appId, w.appRunId, textVersion(w), w.id);
}

}  // namespace qf::tracker
