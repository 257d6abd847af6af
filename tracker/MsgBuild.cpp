/*
 * Turns the tracker's records into protobuf requests and wraps those in messages for upload.
 * Event, widget and environment records are read without being changed and always give a message.
 * App, video and music records are drained instead: what goes into a report is cleared or marked
 * as reported, and with nothing new to tell the build returns false and the wrapper a null
 * pointer. Start id and device model come from the kit's shared values, and each request ends with
 * the common properties. Records are not locked here, so a caller must keep other threads away
 * from one while it is built.
 */
#include "tracker/MsgBuild.h"

#include "tracker/App.h"
#include "tracker/AppMsg.h"
#include "tracker/EnvMsg.h"
#include "tracker/Environment.h"
#include "tracker/Event.h"
#include "tracker/EventMsg.h"
#include "tracker/KitTables.h"
#include "tracker/KitUtil.h"
#include "tracker/MusicPlay.h"
#include "tracker/MusicPlayMsg.h"
#include "tracker/VideoPlay.h"
#include "tracker/VideoPlayMsg.h"
#include "tracker/Widget.h"
#include "tracker/WidgetMsg.h"

namespace qf::tracker::build {

namespace {

// Appends without looking for the key, so adding a key twice puts two entries on the wire.
void addProp(PropList* props, const std::string& key, const std::string& value) {
  auto* p = props->Add();
  p->set_key(key);
  p->set_value(value);
}

void addProps(PropList* props, const PropMap& map) {
  for (const auto& [key, value] : map) addProp(props, key, value);
}

// Copies the actions in their order and leaves the list alone; clearing it is up to the caller.
// Entries must not be null, and an empty description is left unset.
void addActions(google::protobuf::RepeatedPtrField<msg::CommonMsg_Action>* out,
                const std::vector<std::shared_ptr<Action>>& acts) {
  for (const auto& act : acts) {
    auto* a = out->Add();
    a->set_current_time(static_cast<uint64_t>(act->timestamp));
    a->set_action_name(act->action);
    if (!act->des.empty()) a->set_action_des(act->des);
    for (const auto& [key, value] : act->props) {
      auto* p = a->add_props();
      p->set_key(key);
      p->set_value(value);
    }
  }
}

// Sets `field` when `value` differs from what was reported last, and marks
// the report changed.
template <typename T>
void track(const T& value, T& reported, bool& changed) {
  // Decides only whether a report is due. The caller has already set the field, so a report
  // triggered by something else repeats the unchanged values as well.
  if (value != reported) {
    reported = value;
    changed = true;
  }
}

}  // namespace

void eventRequest(const Event& e, msg::EventRequest* r) {
  r->set_current_time(static_cast<uint64_t>(e.timestamp));
  r->set_app_id(e.appId);
  r->set_event_id(e.id);
  r->set_start_id(kitStartId());
  r->set_hardware_type(kitDeviceModel());
  if (!e.widgetId.empty()) r->set_widget_id(e.widgetId);
  if (!e.pushId.empty()) r->set_push_id(e.pushId);
  // -1 means no result was given; other values go out as their wire name.
  if (e.result != -1) r->set_result(tables::eventResult(e.result));
  const std::string version = e.appVer.validText();
  if (!version.empty()) addProp(r->mutable_props(), "app_version", version);
  addProp(r->mutable_props(), "app_run_id", e.appRunId);
  // The record's own properties follow the version and run id, and the common ones come last.
  addProps(r->mutable_props(), e.props);
  MsgBase::addCommonProperties(r->mutable_props(), false);
}

// Same layout as an event, but without push id or result.
void widgetRequest(const Widget& w, msg::WidgetRequest* r) {
  r->set_current_time(static_cast<uint64_t>(w.timestamp));
  r->set_app_id(w.appId);
  r->set_widget_id(w.id);
  r->set_start_id(kitStartId());
  r->set_hardware_type(kitDeviceModel());
  const std::string version = w.appVer.toString();
  if (!version.empty()) addProp(r->mutable_props(), "app_version", version);
  addProp(r->mutable_props(), "app_run_id", w.appRunId);
  addProps(r->mutable_props(), w.props);
  MsgBase::addCommonProperties(r->mutable_props(), false);
}

// Collects what has changed since the last report. On false both the record and the request are
// untouched; on true the record has given up its content, so the request is the only place that
// still holds it.
bool appRequest(App& a, msg::AppRequest* r) {
  bool found = false;
  // The flag decides, not the text, so an empty user id is sent too while the flag is set.
  if (a.userHolder) {
    r->set_user_id(a.userId);
    found = true;
  }
  if (a.storeHolder) {
    r->set_app_store(a.appstore);
    found = true;
  }
  if (!a.acts.empty()) {
    addActions(r->mutable_actions(), a.acts);
    found = true;
  }
  if (!a.props.empty()) {
    addProps(r->mutable_props(), a.props);
    found = true;
  }
  if (!found) return false;
  // Taken out only once the report is certain, so an empty build changes nothing.
  a.userHolder = false;
  // Only the flags drop; userId and appstore keep their values and are sent again once their flag
  // is raised.
  a.storeHolder = false;
  a.acts.clear();
  a.props.clear();

  r->set_current_time(static_cast<uint64_t>(a.timestamp));
  r->set_app_id(a.id);
  r->set_start_id(kitStartId());
  r->set_hardware_type(kitDeviceModel());
  // The version is held through a pointer here and must be set before a report is built.
  const std::string version = a.version->toString();
  if (!version.empty()) addProp(r->mutable_props(), "app_version", version);
  addProp(r->mutable_props(), "app_run_id", a.runId);
  MsgBase::addCommonProperties(r->mutable_props(), false);
  return true;
}

// Three kinds of data meet here. Values with an rpt_ twin are repeated in each report but cause
// one only when they differ from the twin. One-shot values are sent once and cleared. Values moved
// into v.props under a sticky key are repeated from then on. Each change to the record also sets
// changed, so false means the record is as it was, though the request may be partly filled and
// must be dropped.
bool playRequest(VideoPlay& v, msg::PlayRequest* r) {
  bool changed = false;
  if (!v.videoId.empty()) {
    r->set_vid(v.videoId);
    track(v.videoId, v.rpt_videoId, changed);
  }
  // Zero is a valid length and is sent; only a negative value counts as unknown.
  if (v.videoLength >= 0) {
    r->set_length(static_cast<uint32_t>(v.videoLength));
    track(v.videoLength, v.rpt_videoLength, changed);
  }
  if (v.type != 0) {
    r->set_type(tables::playType(v.type));
    track(v.type, v.rpt_type, changed);
  }
  if (!v.bitStream.empty()) {
    r->set_stream(v.bitStream);
    track(v.bitStream, v.rpt_bitStream, changed);
  }
  if (!v.url.empty()) {
    r->set_url(v.url);
    track(v.url, v.rpt_url, changed);
  }
  // One-shot: sent with this report, then cleared, so the next one goes without it.
  if (!v.from.empty()) {
    r->set_from(v.from);
    v.from.clear();
    changed = true;
  }
  // Goes straight into the request and not into v.props, so later reports do not repeat it.
  if (!v.playerVersion.empty()) {
    addProp(r->mutable_props(), "version", v.playerVersion);
    v.playerVersion.clear();
    changed = true;
  }
  // Moved into v.props, where "station" is a sticky key: the field is emptied, yet later reports
  // still carry the value. liveId below works the same way.
  if (!v.station.empty()) {
    props::putFree(v.props, "station", v.station);
    v.station.clear();
    changed = true;
  }
  if (!v.liveId.empty()) {
    props::putFree(v.props, "liveId", v.liveId);
    v.liveId.clear();
    changed = true;
  }
  if (v.userType != 0) {
    addProp(r->mutable_props(), "userType", tables::userType(v.userType));
    v.userType = 0;
    changed = true;
  }
  if (v.networkModel != 0) {
    // Entered only while absent: a later model is cleared, the first one stays.
    props::putIfAbsent(v.props, tables::propertyKey(32), tables::networkModel(v.networkModel));
    // Cleared even when an earlier model was kept, so setting a model still causes a report.
    v.networkModel = 0;
    changed = true;
  }
  // Sent along with each report but never the cause of one, as changed is not touched.
  if (!v.caller.empty()) addProp(r->mutable_props(), "caller", v.caller);

  // One row per code field: where the value waits, the property key it gets and how it is entered.
  // The pointer leads into the record itself, so the loop can empty the field after moving it.
  struct Code {
    std::string* field;
    const char* key;
    bool onlyWhileAbsent;
  };
  // Each key in this table is also in kSticky below. A new row needs its key there too, or its
  // value would be sent once and then erased.
  const Code codes[] = {
      {&v.productcode, "pcode", false},   {&v.auid, "auid", true},
      {&v.channelid, "channel_id", false}, {&v.albumid, "album_id", false},
      {&v.subjectid, "subject_id", false}, {&v.adtype, "is_ad", false},
      {&v.membertype, "vip_type", false},  {&v.paytype, "payment", false},
      {&v.push, "push_type", false},       {&v.cdeappid, "cde_id", false},
      {&v.cdeversion, "cde_version", false}, {&v.ivkplaytype, "ipt", false},
  };
  for (const Code& code : codes) {
    if (code.field->empty()) continue;
    if (code.onlyWhileAbsent) {
      props::putIfAbsent(v.props, code.key, *code.field);
    } else {
      props::putFree(v.props, code.key, *code.field);
    }
    code.field->clear();
    changed = true;
  }
  if (!v.acts.empty()) {
    addActions(r->mutable_actions(), v.acts);
    v.acts.clear();
    changed = true;
  }
  // Must come after the fields above were moved into v.props and before the erasing below.
  // Otherwise new values would miss this report, or one-time properties would be lost unsent.
  addProps(r->mutable_props(), v.props);

  // Keys that stay in v.props after a report. Say "pcode" and a caller's key "x" are set: the
  // first report carries both and "x" is erased. If nothing else happens, the next call finds just
  // "pcode", which alone does not set changed, and no report is built.
  static const char* const kSticky[] = {"pcode",    "auid",      "channel_id", "album_id", "subject_id",
                                        "is_ad",    "vip_type",  "payment",    "push_type", "cde_id",
                                        "cde_version", "ipt",    "station",    "liveId",   "networkType"};
  for (auto it = v.props.begin(); it != v.props.end();) {
    bool sticky = false;
    for (const char* key : kSticky) sticky = sticky || it->first == key;
    if (sticky) {
      ++it;
    } else {
      // Erasing invalidates the iterator, so the loop goes on from the one returned. The property
      // was copied into the request above, which makes this report necessary.
      it = v.props.erase(it);
      changed = true;
    }
  }
  if (!changed) return false;

  r->set_current_time(static_cast<uint64_t>(v.timestamp));
  r->set_play_id(v.id);
  r->set_app_id(v.appId);
  r->set_start_id(kitStartId());
  r->set_hardware_type(kitDeviceModel());
  if (!v.widgetId.empty()) r->set_widget_id(v.widgetId);
  const std::string version = v.appVer.validText();
  if (!version.empty()) addProp(r->mutable_props(), "app_version", version);
  addProp(r->mutable_props(), "app_run_id", v.appRunId);
  MsgBase::addCommonProperties(r->mutable_props(), false);
  return true;
}

// Unlike the video build, this keeps no copies of reported values: a field that is set again is
// sent again, even with the same value. The song id is the exception, sent once and then held back
// by songIdReported.
bool musicPlayRequest(MusicPlay& m, msg::MusicPlayRequest* r) {
  bool found = false;
  if (!m.songId.empty() && !m.songIdReported) {
    r->set_song_id(m.songId);
    found = true;
  }
  if (!m.albumId.empty()) {
    r->set_album_id(m.albumId);
    found = true;
  }
  // Zero does not count as a length here, unlike in the video build; -1 is the cleared state.
  if (m.musicLength >= 1) {
    r->set_length(static_cast<uint32_t>(m.musicLength));
    found = true;
  }
  if (!m.bitStream.empty()) {
    r->set_bit_stream(m.bitStream);
    found = true;
  }
  if (!m.from.empty()) {
    r->set_from(m.from);
    found = true;
  }
  if (!m.station.empty()) {
    r->set_station_id(m.station);
    found = true;
  }
  if (m.nwModel != 0) {
    r->set_network(tables::networkModel(m.nwModel));
    found = true;
  }
  if (!m.preMusicId.empty()) {
    r->set_pre_play_id(m.preMusicId);
    found = true;
  }
  if (!m.acts.empty()) {
    addActions(r->mutable_actions(), m.acts);
    found = true;
  }
  if (!m.props.empty()) {
    addProps(r->mutable_props(), m.props);
    found = true;
  }
  // Up to here the record is only read, so an empty build leaves it as it was.
  if (!found) return false;

  // Relies on the request having started empty: a song id in it was put there by this call. The id
  // itself stays in the record.
  if (r->has_song_id()) m.songIdReported = true;
  m.albumId.clear();
  m.musicLength = -1;
  m.bitStream.clear();
  m.from.clear();
  m.station.clear();
  m.nwModel = 0;
  m.preMusicId.clear();
  m.acts.clear();
  m.props.clear();

  r->set_current_time(static_cast<uint64_t>(m.timestamp));
  r->set_start_id(kitStartId());
  r->set_play_id(m.id);
  r->set_hardware_type(kitDeviceModel());
  r->set_app_id(m.appId);
  if (!m.widgetId.empty()) r->set_widget_id(m.widgetId);
  const std::string version = m.appVer.validText();
  if (!version.empty()) addProp(r->mutable_props(), "app_version", version);
  addProp(r->mutable_props(), "app_run_id", m.appRunId);
  MsgBase::addCommonProperties(r->mutable_props(), false);
  return true;
}

namespace {

// A ready-made version text wins and the numbers are then left out. Without one, 4, 3 and 0 go out
// as major, minor and patch, plus the build if there is one.
void buildVersion(const Version& v, msg::CommonMsg_Version* out) {
  if (!v.version.empty()) {
    out->set_version(v.version);
    return;
  }
  out->set_major(static_cast<uint32_t>(v.major));
  out->set_minor(static_cast<uint32_t>(v.minor));
  out->set_patch(static_cast<uint32_t>(v.patch));
  if (!v.build.empty()) out->set_build(v.build);
  logWithTag("EnvMsg", "%s:%d,%d,%d", "fn_BuildVer", v.major, v.minor, v.patch);
}

}  // namespace

// Sends a full snapshot each time, with no memory of earlier reports. Most empty texts are left
// out, while the root flag, battery status and charging state are always written.
void environmentRequest(const Environment& env, msg::EnvironmentRequest* r) {
  const auto& hw = env.hardware;
  r->set_start_id(kitStartId());
  r->set_current_time(static_cast<uint64_t>(env.timestamp));
  // The boot time counts only together with a boot id; without the id it is left out.
  if (!env.bootup.id.empty()) r->set_start_time(static_cast<uint64_t>(env.bootup.time));
  r->set_hardware_type(kitDeviceModel());
  if (!hw.vendor.name.empty()) r->set_product_vendor(hw.vendor.name);
  // The check comes first because mutable_build_version() creates the sub-message: called without
  // a usable version, it would leave an empty one in the request. The same holds for the other
  // versions below.
  if (hw.vendor.ver.hasRequiredFields()) buildVersion(hw.vendor.ver, r->mutable_build_version());
  if (!hw.model.empty()) r->set_product_model(hw.model);
  if (hw.version.hasRequiredFields()) buildVersion(hw.version, r->mutable_hardware_version());
  if (!env.network.macAdd.empty()) r->set_mac_address(env.network.macAdd);
  const std::string osName = tables::osType(env.os.type);
  // A type outside the table gives an empty name, and the field then stays unset.
  if (!osName.empty()) r->set_os_type(osName);
  r->set_is_root(env.os.isRoot);
  if (!env.os.baseBandVersion.empty()) r->set_cp_version(env.os.baseBandVersion);
  if (env.os.version.hasRequiredFields()) buildVersion(env.os.version, r->mutable_os_version());
  if (env.os.kernelVersion.hasRequiredFields()) buildVersion(env.os.kernelVersion, r->mutable_kernel_version());
  if (env.os.UIVersion.hasRequiredFields()) buildVersion(env.os.UIVersion, r->mutable_ui_version());
  const int32_t net = env.network.activeNetType;
  // 1 is Wi-Fi and 0 is mobile data; other values, -1 among them, become "UNKNOWN".
  r->set_network_type(net == 1 ? "WIFI" : net == 0 ? "MOBILE" : "UNKNOWN");
  if (!env.network.ipAddress.empty()) r->set_ip_address(env.network.ipAddress);
  r->set_battery_status(static_cast<uint32_t>(hw.battery.status));
  for (const auto& card : env.phone.cards) {
    // Added before its fields are looked at, so a card without data still takes up its position in
    // the list.
    auto* c = r->add_cards();
    if (!card.imei.empty()) {
      c->set_imei(card.imei);
      logWithTag("EnvMsg", "%s:set_imei:%s", "buildMessage", card.imei.c_str());
    }
    // Goes into the card's own properties, not those of the request.
    if (!card.fimei.empty()) addProp(c->mutable_props(), "fimei", card.fimei);
    if (!card.number.empty()) c->set_number(card.number);
    if (!card.carrierOperator.empty()) c->set_carrier_operator(card.carrierOperator);
    if (!card.networkType.empty()) c->set_network_type(card.networkType);
  }

  auto* props = r->mutable_props();
  auto put = [&](const std::string& key, const std::string& value) {
    if (!value.empty()) addProp(props, key, value);
  };
  // Adds the unit only to a value that is there: "2048" becomes "2048KB", while an empty value is
  // skipped and never sent as a bare "KB".
  auto putKb = [&](const std::string& key, const std::string& value) {
    if (!value.empty()) addProp(props, key, value + "KB");
  };
  put("release_branch", env.os.releaseBranch);
  put("wifi_ssid", env.network.wifiName);
  put("quor_uid", env.phone.userAccount);
  put("cpu_version", hw.cpu.archit);
  // Sent as a number through intvalue, which addProp cannot do as it writes text. A count of zero
  // or less is left out.
  if (hw.cpu.coreNum > 0) {
    auto* p = props->Add();
    p->set_key("cpu_cores");
    p->set_intvalue(static_cast<uint32_t>(hw.cpu.coreNum));
  }
  if (!hw.cpu.maxfreq.empty()) addProp(props, "cpu_maxFrequency", hw.cpu.maxfreq + "KHz");
  for (size_t i = 0; i < hw.screen.size(); ++i) {
    // The position becomes part of the key, as in "screen_0_widthPixel". A screen without sizes
    // adds nothing, but those after it keep their numbers.
    const std::string prefix = "screen_" + std::to_string(i);
    put(prefix + "_widthPixel", hw.screen[i].widthPixel);
    put(prefix + "_heightPixel", hw.screen[i].heightPixel);
  }
  putKb("memory_capacity", hw.storage.memory.capacity);
  putKb("InnerStorage_capacit", hw.storage.innerStorage.capacity);
  putKb("InnerStorage_totalUsed", hw.storage.innerStorage.totalUsed);
  for (size_t i = 0; i < hw.storage.extStorage.size(); ++i) {
    const std::string prefix = "externalStorage_" + std::to_string(i);
    putKb(prefix + "_capacity", hw.storage.extStorage[i].capacity);
    putKb(prefix + "totalUsed", hw.storage.extStorage[i].totalUsed);
  }
  for (size_t i = 0; i < hw.camera.size(); ++i) {
    const std::string prefix = "camera_" + std::to_string(i);
    put(prefix + "_Loc", hw.camera[i].loc);
    // The unit is joined to the number, so "1200" is sent as "1200WPixel".
    if (!hw.camera[i].pixel.empty()) addProp(props, prefix + "_Pixel", hw.camera[i].pixel + "WPixel");
  }
  put("battery_temperature", hw.battery.temperature);
  addProp(props, "battery_charging", hw.battery.charging ? "true" : "false");
  // Uses addProp directly, since put would drop the empty value.
  addProp(props, "app_info", "");
  // The environment report is the one build here that passes true, which selects the key
  // "olvan_Region".
  MsgBase::addCommonProperties(props, true);
}

// Never null, like the widget and environment wrappers: these records give a request whatever they
// hold.
std::unique_ptr<EventMsg> eventMsg(const Event& record, int32_t ext, int32_t pri) {
  msg::EventRequest request;
  eventRequest(record, &request);
  return std::make_unique<EventMsg>(request, ext, pri);
}

std::unique_ptr<WidgetMsg> widgetMsg(const Widget& record, int32_t ext, int32_t pri) {
  msg::WidgetRequest request;
  widgetRequest(record, &request);
  return std::make_unique<WidgetMsg>(request, ext, pri);
}

// Null means there was nothing to report, so callers must check before using the result; the video
// and music wrappers follow the same rule.
std::unique_ptr<AppMsg> appMsg(App& record, int32_t ext, int32_t pri) {
  msg::AppRequest request;
  if (!appRequest(record, &request)) return nullptr;
  // By now the record has been drained, so this message must be kept or saved: building again
  // would not bring its content back.
  return std::make_unique<AppMsg>(request, ext, pri);
}

std::unique_ptr<VideoPlayMsg> videoPlayMsg(VideoPlay& record, int32_t ext, int32_t pri) {
  msg::PlayRequest request;
  // On false the partly filled request is dropped here with the function's return.
  if (!playRequest(record, &request)) return nullptr;
  return std::make_unique<VideoPlayMsg>(request, ext, pri);
}

std::unique_ptr<MusicPlayMsg> musicPlayMsg(MusicPlay& record, int32_t ext, int32_t pri) {
  msg::MusicPlayRequest request;
  if (!musicPlayRequest(record, &request)) return nullptr;
  return std::make_unique<MusicPlayMsg>(request, ext, pri);
}

std::unique_ptr<EnvMsg> envMsg(const Environment& record, int32_t ext, int32_t pri) {
  msg::EnvironmentRequest request;
  environmentRequest(record, &request);
  return std::make_unique<EnvMsg>(request, ext, pri);
}

}  // namespace qf::tracker::build
