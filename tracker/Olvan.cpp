/*
 * Runs the tracker's facade: it sets up the environment, configuration and connection monitor,
 * keeps the registry of apps, and turns handles into messages for the engine's queue. One shared
 * instance is created on the first sharedOlvan call with an area, though initWithArea also builds
 * separate ones with their own collaborators. Activation and resignation notices drive the
 * session: they report sessionStart and sessionEnd for the app chosen by a setAppKey method. Each
 * report method takes the record out of its handle, builds a message with the current Config::ext
 * and a priority, and passes it to enqueue. One mutex guards the shared instance, another the
 * registry and session fields.
 */
#include "tracker/Olvan.h"

#include "platform/net/Reachability.h"
#include "platform/runtime/Device.h"
#include "platform/runtime/NotificationCenter.h"
#include "platform/runtime/Runtime.h"
#include "platform/runtime/UserDefaults.h"
#include "tracker/ConUtil.h"
#include "tracker/ConUtilMonitor.h"
#include "tracker/KitTables.h"
#include "tracker/KitUtil.h"
#include "tracker/MsgBase.h"
#include "tracker/MsgBuild.h"
#include "tracker/MsgProc.h"
#include "tracker/AppMsg.h"
#include "tracker/EnvMsg.h"
#include "tracker/EventMsg.h"
#include "tracker/MusicPlayMsg.h"
#include "tracker/VideoPlayMsg.h"
#include "tracker/WidgetMsg.h"
#include "tracker/OLV_App.h"
#include "tracker/OLV_Event.h"
#include "tracker/OLV_MusicPlay.h"
#include "tracker/OLV_Ver.h"
#include "tracker/OLV_VideoPlay.h"
#include "tracker/OLV_Widget.h"
#include "tracker/PollClock.h"

namespace qf::tracker {

namespace {

constexpr const char* kRegionKey = "olvanRegion";
constexpr int32_t kPri = 1;
// Environment messages carry this priority; all other reports use kPri.
constexpr int32_t kEnvPri = 0;

// Function-local statics are built on first use and in a thread-safe way, so neither the mutex nor
// the slot depends on the order of static initialisation.
std::mutex& sharedMutex() {
  static std::mutex m;
  return m;
}
std::shared_ptr<Olvan>& sharedSlot() {
  static std::shared_ptr<Olvan> slot;
  return slot;
}

// Fills only the collaborators left empty, so a caller can replace one, such as the clock, and
// keep the defaults for the rest.
Olvan::Collaborators withDefaults(Olvan::Collaborators c) {
  if (!c.engine) c.engine = &MsgProc::sharedMsgProc();
  if (!c.status) c.status = &ConUtil::sharedConUtil();
  if (!c.reachability) c.reachability = &platform::Reachability::shared();
  if (!c.center) c.center = &platform::NotificationCenter::defaultCenter();
  if (!c.defaults) c.defaults = &platform::UserDefaults::standard();
  if (!c.systemInfo) c.systemInfo = &Olvan::deviceSystemInfo;
  if (!c.clock) c.clock = PollClock::steady();
  return c;
}

// Only the call that creates the instance has its arguments used. After sharedOlvan(1), a call of
// sharedOlvan(2, true) returns the facade set up with area 1 and does not redirect the log.
std::shared_ptr<Olvan> makeShared(int32_t area, bool enableLog) {
  // Held through the whole set-up, so two first calls cannot build two facades. The mutex is not
  // recursive: nothing that initWithArea runs on this thread may call sharedOlvan or resetShared.
  std::lock_guard<std::mutex> lock(sharedMutex());
  auto& slot = sharedSlot();
  if (slot) return slot;
  if (enableLog) redirectOutputToLogFile(platform::Device::current().modelIdentifier);
  // A simulated new start of the process forgets the facade with the rest,
  // and the kit's process-wide values start over as in a new process.
  platform::Runtime::addRestartHook("tracker.facade", [] {
    Olvan::resetShared();
    resetKitValues();
    ConUtil::sharedConUtil().setNwStatus(0);
  });
  slot = Olvan::initWithArea(area);
  return slot;
}

}  // namespace

std::shared_ptr<Olvan> Olvan::sharedOlvan(int32_t area) { return makeShared(area, false); }

std::shared_ptr<Olvan> Olvan::sharedOlvan(int32_t area, bool enableLog) { return makeShared(area, enableLog); }

// Never creates the facade; before the first call with an area it logs and returns null.
std::shared_ptr<Olvan> Olvan::sharedOlvan() {
  std::lock_guard<std::mutex> lock(sharedMutex());
  if (!sharedSlot()) logWithTag("Olvan", "pagne is null");
  return sharedSlot();
}

void Olvan::resetShared() {
  std::shared_ptr<Olvan> old;
  {
    std::lock_guard<std::mutex> lock(sharedMutex());
    // Moving empties the slot under the lock, while the facade itself is released after the lock
    // is gone, so its destructor does not run with the mutex held.
    old = std::move(sharedSlot());
  }
  // Destroys the facade only if nobody else holds it. It comes before Config::reset, so a facade
  // that dies here has already stopped its poll.
  old.reset();
  Config::reset();
}

Environment::SystemInfo Olvan::deviceSystemInfo() {
  const auto& device = platform::Device::current();
  Environment::SystemInfo info;
  info.bootTime = device.bootTime;
  // The generic kind of device: the hardware model without its numbers.
  const std::string& identifier = device.modelIdentifier;
  // Cuts at the first digit or comma: "Pad12,3" has its first digit at index 3 and becomes "Pad".
  // With neither present, find_first_of returns npos and substr keeps the whole identifier.
  info.model = identifier.substr(0, identifier.find_first_of("0123456789,"));
  info.systemVersion = device.systemVersion;
  return info;
}

std::shared_ptr<Olvan> Olvan::initWithArea(int32_t area) { return initWithArea(area, Collaborators{}); }

std::shared_ptr<Olvan> Olvan::initWithArea(int32_t area, Collaborators collaborators) {
  std::shared_ptr<Olvan> olvan(new Olvan(withDefaults(std::move(collaborators))));
  // Kept out of the constructor because setUp calls weak_from_this, which yields an empty pointer
  // until a shared_ptr owns the object.
  olvan->setUp(area);
  return olvan;
}

// The clock is read from c_ and not from the parameter, which has been moved from by then; c_ must
// therefore be initialised before config_.
Olvan::Olvan(Collaborators collaborators) : c_(std::move(collaborators)), config_(c_.clock) {}

// Lets go of the notification observers before stopping the poll and dropping the monitor.
// stopPoll may run without an earlier startPoll, when the app never became active.
Olvan::~Olvan() {
  activeToken_.reset();
  resignToken_.reset();
  config_.stopPoll();
  pcnUtl_.reset();
}

void Olvan::setUp(int32_t area) {
  setArea(area);
  logPlain("Olvan_Version:%s , Olvan area is :%d", kitVersion().c_str(), area);
  env_.setUp(c_.systemInfo(), *c_.defaults);
  Config::setImei(getAuid());

  // The callback captures this raw pointer instead of the facade, so the engine has to outlive the
  // monitor.
  MsgProc* engine = c_.engine;
  pcnUtl_ = std::make_unique<ConUtilMonitor>(
      *c_.status, *c_.reachability, [] { Config::getInfo(); }, [engine] { engine->procMsg(); });
  pcnUtl_->setNotify();
  rptEnv_ = false;

  std::weak_ptr<Olvan> weak = weak_from_this();
  activeToken_ = c_.center->addObserver<Olvan>(
      weak, kDidBecomeActive, nullptr,
      [](Olvan& self, const platform::Notification& note) { self.DidBecomeActive(note); });
  resignToken_ = c_.center->addObserver<Olvan>(
      weak, kWillResignActive, nullptr,
      [](Olvan& self, const platform::Notification& note) { self.WillResignActive(note); });
}

// The first activation starts the configuration poll, and reports the environment if this is a
// first launch; rptEnv_ is set either way, so that block runs once per facade. Each activation
// with a session app then opens a new session under a fresh id.
void Olvan::DidBecomeActive(const platform::Notification&) {
  if (!rptEnv_) {
    if (env_.isFirstLaunch) reportEnv(env_);
    rptEnv_ = true;
    config_.startPoll();
  }
  std::shared_ptr<OLV_App> app;
  {
    // The lock covers just the copy of the pointer; the local reference then keeps the app alive
    // if another thread chooses a different session app.
    std::lock_guard<std::mutex> lock(registryMutex_);
    app = sessionApp_;
  }
  if (!app) {
    logPlain("%s:sessionStart app null", "-[Olvan DidBecomeActive:]");
    return;
  }
  // The usual text form of a UUID has 36 characters; without its four hyphens 32 remain.
  const std::string id = replaceAll(createUUID(), "-", "");
  {
    std::lock_guard<std::mutex> lock(registryMutex_);
    strUUID_ = id;
  }
  // Comes before the sessionStart event is created, so whatever reads the kit's session id from
  // then on finds the new one.
  setKitSessionId(id);
  reportEvt(app->createEventwithStr("sessionStart"));
}

// Reports the end of the session but leaves strUUID_ as it is, so sessionId() keeps returning the
// last id until the next activation replaces it.
void Olvan::WillResignActive(const platform::Notification&) {
  std::shared_ptr<OLV_App> app;
  {
    std::lock_guard<std::mutex> lock(registryMutex_);
    app = sessionApp_;
  }
  if (!app) {
    logPlain("%s,sessionEnd app null", "-[Olvan WillResignActive:]");
    return;
  }
  auto event = app->createEventwithStr("sessionEnd");
  event->addPropwithStr("endType", "homeButton");
  reportEvt(event);
}

std::string Olvan::sessionId() const {
  std::lock_guard<std::mutex> lock(registryMutex_);
  return strUUID_;
}

// The kit's value is set on both paths, the stored one only on a change. With "us" stored,
// setRegion("us") writes nothing to the defaults, while setRegion("fr") updates both.
void Olvan::setRegion(const std::string& region) {
  const auto stored = c_.defaults->stringForKey(kRegionKey);
  if (stored && *stored == region) {
    setKitRegion(*stored);
    return;
  }
  setKitRegion(region);
  c_.defaults->setString(kRegionKey, region);
}

void Olvan::setAppKeyWithStr(const std::string& name, const std::string& version) {
  auto app = getAppwithStr(name);
  app->getVersion()->setVersion(version);
  // Taken only now because getAppwithStr locks the same non-recursive mutex; locking at the top
  // would deadlock.
  std::lock_guard<std::mutex> lock(registryMutex_);
  sessionApp_ = app;
}

void Olvan::setAppKeyWithAEnum(int32_t index, const std::string& version) {
  auto app = getAppwithAEnum(index);
  app->getVersion()->setVersion(version);
  std::lock_guard<std::mutex> lock(registryMutex_);
  sessionApp_ = app;
}

// Finds or creates: operator[] adds a null entry for a new name, which is filled at once under the
// same lock. Later calls with that name return the same handle, with any version already set on
// it.
std::shared_ptr<OLV_App> Olvan::getAppwithStr(const std::string& name) {
  std::lock_guard<std::mutex> lock(registryMutex_);
  auto& slot = pdicApp_[name];
  if (!slot) slot = OLV_App::initAppwithStr(name);
  return slot;
}

// The key is the app's name from the table, so looking it up by number or by that name leads to
// the same entry, and whichever call comes first creates it.
std::shared_ptr<OLV_App> Olvan::getAppwithAEnum(int32_t index) {
  std::lock_guard<std::mutex> lock(registryMutex_);
  auto& slot = pdicApp_[tables::appName(index)];
  if (!slot) slot = OLV_App::initAppwithEnum(index);
  return slot;
}

// Uses the system app table for the key but shares the registry with the other two lookups.
std::shared_ptr<OLV_App> Olvan::getAppwithZEnum(int32_t index) {
  std::lock_guard<std::mutex> lock(registryMutex_);
  auto& slot = pdicApp_[tables::systemApp(index)];
  if (!slot) slot = OLV_App::initAppwithQuorUI(index);
  return slot;
}

std::string Olvan::getStartId() const { return kitStartId(); }

// Takes ownership and passes it to the engine; a null message is dropped.
void Olvan::enqueue(std::unique_ptr<MsgBase> msg) {
  if (msg) c_.engine->putInQueue(std::move(msg));
}

void Olvan::reportEnv(const Environment& env) {
  // Read once, so the logged value and the one in the message agree even if the configuration
  // changes in between.
  const int32_t ext = Config::ext.load();
  logPlain("reportEnv,ext:%d,pri:%d", ext, kEnvPri);
  enqueue(build::envMsg(env, ext, kEnvPri));
}

// A null event, or a handle whose record is gone, is still logged but queues nothing. The local
// shared pointer keeps the record alive while the message is built; the report methods below
// follow the same steps.
void Olvan::reportEvt(const std::shared_ptr<OLV_Event>& event) {
  const int32_t ext = Config::ext.load();
  logPlain("reportEvt:ext:%d,pri:%d", ext, kPri);
  auto record = event ? event->mpevt() : nullptr;
  if (record) enqueue(build::eventMsg(*record, ext, kPri));
}

void Olvan::reportApp(const std::shared_ptr<OLV_App>& app) {
  const int32_t ext = Config::ext.load();
  logPlain("reportApp:ext:%d,pri:%d", ext, kPri);
  auto record = app ? app->mpapp() : nullptr;
  if (record) enqueue(build::appMsg(*record, ext, kPri));
}

void Olvan::reportWgt(const std::shared_ptr<OLV_Widget>& widget) {
  const int32_t ext = Config::ext.load();
  logPlain("reportWgt:ext:%d,pri:%d", ext, kPri);
  auto record = widget ? widget->mpwdt() : nullptr;
  if (record) enqueue(build::widgetMsg(*record, ext, kPri));
}

void Olvan::reportMplay(const std::shared_ptr<OLV_MusicPlay>& play) {
  const int32_t ext = Config::ext.load();
  logPlain("reportMplay:ext:%d,pri:%d", ext, kPri);
  auto record = play ? play->mpMusicPlay() : nullptr;
  if (record) enqueue(build::musicPlayMsg(*record, ext, kPri));
}

void Olvan::reportVplay(const std::shared_ptr<OLV_VideoPlay>& play) {
  const int32_t ext = Config::ext.load();
  logPlain("reportVplay:ext:%d,pri:%d", ext, kPri);
  // Fetches the record the handle points at now, which after setMpvideoplay need not be the one it
  // was created with.
  auto record = play ? play->mpvideoplay() : nullptr;
  if (record) enqueue(build::videoPlayMsg(*record, ext, kPri));
}

// The returned pointer can be ignored because the shared slot holds its own reference.
void Olvan::sharedWithArea(int area) { sharedOlvan(area); }

// Registers the app if its name is new, but does not make it the session app as setAppKeyWithStr
// does.
void Olvan::setAppVersion(const std::string& appName, const std::string& version) {
  getAppwithStr(appName)->getVersion()->setVersion(version);
}

// Creates the event by number, adds the properties in the order given and queues it in the same
// call. An unknown app name is registered on the way.
void Olvan::reportEvent(const std::string& appName, int kind,
                        const std::vector<std::pair<std::string, std::string>>& properties) {
  auto event = getAppwithStr(appName)->createEventwithEnum(kind);
  for (const auto& [key, value] : properties) event->addPropwithStr(key, value);
  reportEvt(event);
}

}  // namespace qf::tracker
