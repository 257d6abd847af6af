/*
 * Makes event records and gives access to them through a weak reference. The four initEvent forms
 * differ in whether a widget is named and whether the event is a table index or free text; they
 * all end in make, which fills the record. From then on, getters go through readOr and setters
 * lock the record themselves. With no live record a getter returns its fallback and a setter does
 * nothing.
 */
#include "tracker/OLV_Event.h"

#include "tracker/KitTables.h"

namespace qf::tracker {

// Expects the event id already resolved to text. The app and widget values are copied into the
// event, so it doesn't depend on the app record living on.
std::shared_ptr<OLV_Event> OLV_Event::make(const std::string& appId, const std::string& runId,
                                           const std::shared_ptr<OLV_Ver>& ver, const std::string& wid,
                                           const std::string& id) {
  auto wrapper = std::make_shared<OLV_Event>();
  wrapper->mevt_ = std::make_shared<Event>();
  Event& e = *wrapper->mevt_;
  e.appId = appId;
  e.appRunId = runId;
  // A wrapper that designates nothing stands for a default version.
  e.appVer = ver ? ver->snapshot() : Version{};
  e.widgetId = wid;
  e.id = id;
  // Accessors look only at the weak reference, so it has to be set for the new wrapper to work;
  // mevt_ is what keeps the event alive.
  wrapper->mpevt_ = wrapper->mevt_;
  return wrapper;
}

// An event raised by the app itself has an empty widget id.
std::shared_ptr<OLV_Event> OLV_Event::initEvent(const std::string& appId, const std::string& runId,
                                                const std::shared_ptr<OLV_Ver>& ver, int32_t evt) {
  return make(appId, runId, ver, std::string(), tables::eventName(evt));
}

// The text is used as the id unchanged, with no check against the event table.
std::shared_ptr<OLV_Event> OLV_Event::initEvent(const std::string& appId, const std::string& runId,
                                                const std::shared_ptr<OLV_Ver>& ver, const std::string& evtid) {
  return make(appId, runId, ver, std::string(), evtid);
}

std::shared_ptr<OLV_Event> OLV_Event::initEvent(const std::string& appId, const std::string& runId,
                                                const std::shared_ptr<OLV_Ver>& ver, const std::string& wid,
                                                int32_t evt) {
  return make(appId, runId, ver, wid, tables::eventName(evt));
}

std::shared_ptr<OLV_Event> OLV_Event::initEvent(const std::string& appId, const std::string& runId,
                                                const std::shared_ptr<OLV_Ver>& ver, const std::string& wid,
                                                const std::string& evtid) {
  return make(appId, runId, ver, wid, evtid);
}

namespace {
// Locks once, so the event can't disappear between the test and the read. The result is returned
// by value and stays valid after the lock ends. Callers name T explicitly because a {} fallback
// gives the compiler nothing to deduce it from.
template <typename T, typename F>
T readOr(const std::weak_ptr<Event>& weak, T fallback, F&& read) {
  auto e = weak.lock();
  return e ? read(*e) : fallback;
}
}  // namespace

int64_t OLV_Event::getTimestamp() const { return readOr<int64_t>(mpevt_, 0, [](const Event& e) { return e.timestamp; }); }
std::string OLV_Event::getId() const { return readOr<std::string>(mpevt_, {}, [](const Event& e) { return e.id; }); }
std::string OLV_Event::getAppId() const {
  return readOr<std::string>(mpevt_, {}, [](const Event& e) { return e.appId; });
}
std::string OLV_Event::getAppRunId() const {
  return readOr<std::string>(mpevt_, {}, [](const Event& e) { return e.appRunId; });
}
// Formats the version through validText at the time of the call; the record stores the Version,
// not this text.
std::string OLV_Event::getAppVersion() const {
  return readOr<std::string>(mpevt_, {}, [](const Event& e) { return e.appVer.validText(); });
}
std::string OLV_Event::getWidgetId() const {
  return readOr<std::string>(mpevt_, {}, [](const Event& e) { return e.widgetId; });
}
std::string OLV_Event::getPushId() const {
  return readOr<std::string>(mpevt_, {}, [](const Event& e) { return e.pushId; });
}
// The fallback is -1, so a caller can't tell a missing record from an event whose result was set
// to -1.
int32_t OLV_Event::getResult() const { return readOr<int32_t>(mpevt_, -1, [](const Event& e) { return e.result; }); }
// Copies the whole map; use the add methods to change the event's properties.
std::map<std::string, std::string> OLV_Event::getProps() const {
  return readOr<std::map<std::string, std::string>>(mpevt_, {}, [](const Event& e) { return e.props; });
}

void OLV_Event::setPushId(const std::string& pushId) {
  if (auto e = mpevt_.lock()) e->pushId = pushId;
}
// Stores the number as given, with no range check.
void OLV_Event::setResult(int32_t result) {
  if (auto e = mpevt_.lock()) e->result = result;
}
// Left to the Event, unlike the two setters above, which assign their fields directly.
void OLV_Event::setOperationMethod(int32_t method) {
  if (auto e = mpevt_.lock()) e->setOperationMethod(method);
}
void OLV_Event::addPropwithStr(const std::string& key, const std::string& value) {
  if (auto e = mpevt_.lock()) e->addPropwithStr(key, value);
}
void OLV_Event::addPropwitEnum(int32_t keyIndex, const std::string& value) {
  if (auto e = mpevt_.lock()) e->addPropwitEnum(keyIndex, value);
}

}  // namespace qf::tracker
