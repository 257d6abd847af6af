/*
 * Holds the state of one video play while an app fills it in and reports it. The descriptive
 * fields are plain and set directly, properties go through the shared key rules, and each playback
 * event is queued in acts through record(). The identity fields are set by the constructor, and
 * the actions then pile up in call order until a report takes them. The heartbeat count belongs to
 * the play and not to a single report, so it has to outlive the queue being emptied.
 */
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "tracker/Action.h"
#include "tracker/PropRules.h"
#include "tracker/Version.h"

namespace qf::tracker {

// One video play: descriptive fields, properties and the playback actions not
// reported yet. Pending actions are held in shared ownership so that the
// views handed out for them can tell when a report has taken them.
struct VideoPlay {
  int64_t timestamp = 0;
  std::string id;
  std::string appId;
  std::string widgetId;
  std::string appRunId;
  Version appVer;
  PropMap props;
  // In the order the events were recorded.
  std::vector<std::shared_ptr<Action>> acts;
  // Number of the last heartbeat; 0 means none has been sent yet.
  int32_t heartCount = 0;
  std::string videoId;
  // Starts at -1, so that a real length of 0 stays distinct from the default.
  int32_t videoLength = -1;
  std::string url;
  std::string from;
  std::string playerVersion;
  std::string station;
  std::string liveId;
  int32_t type = 0;
  // Stored as text, not as a table index. The switchBitStream methods record an action but leave
  // this field as it is.
  std::string bitStream;
  int32_t userType = 0;
  int32_t networkModel = 0;
  std::string caller;
  int32_t rpt_videoLength = -1;
  std::string rpt_videoId;
  int32_t rpt_type = 0;
  std::string rpt_bitStream;
  std::string rpt_url;
  std::string productcode;
  std::string auid;
  std::string channelid;
  std::string albumid;
  std::string subjectid;
  std::string adtype;
  std::string membertype;
  std::string paytype;
  std::string push;
  std::string cdeappid;
  std::string cdeversion;
  std::string ivkplaytype;

  // A new play id and the current time.
  VideoPlay(std::string appIdValue, std::string runId, Version version, std::string wid);
  // A copy would carry the same play id and share the same pending Action objects, so two plays
  // could no longer be told apart.
  VideoPlay(const VideoPlay&) = delete;
  VideoPlay& operator=(const VideoPlay&) = delete;

  void setBitStreamwithType(int32_t index);

  // A later call with the same key replaces the earlier value.
  void addPropwithStr(const std::string& key, const std::string& value) { props::putFree(props, key, value); }
  // The first value entered for a table key stays; later calls with it change nothing.
  void addPropwithEnum(int32_t keyIndex, const std::string& value) { props::putTable(props, keyIndex, value); }

  // Records one action; `props` in the order given, the first value of a key wins.
  void record(const std::string& name, const std::vector<std::pair<std::string, std::string>>& actionProps = {});

  // The literals here mix styles, such as "end_Init", "start_ad" and "endBuffer". Each becomes the
  // recorded action's name as it stands, so tidying one changes the reported data.
  void launch() { record("launch"); }
  void startInit() { record("start_init"); }
  void midstartInit() { record("mid_start_init"); }
  void endInit() { record("end_Init"); }
  void startUserCenter() { record("start_user_center"); }
  void endUserCenter() { record("end_user_center"); }
  void startTheatreChain() { record("start_theatre_chain"); }
  void endTheatreChain() { record("end_theatre_chain"); }
  void startAD() { record("start_ad"); }
  void endAD() { record("end_ad"); }
  void startMediaSource() { record("start_media_source"); }
  void endMediaSource() { record("end_media_source"); }
  void startGslb() { record("start_gslb"); }
  void endGslb() { record("end_gslb"); }
  void startCload() { record("start_cload"); }
  void endCload() { record("end_cload"); }
  void startPlay(int32_t startType);
  void midPlay(int32_t progress, int32_t startType);
  void switchBitStreamwithType(int32_t index);
  void switchBitStreamwithStr(const std::string& stream);
  void switchStation(const std::string& stationId);
  void switchNetworkModel(int32_t model);
  void sendHeartbeat(int32_t progress, int32_t interval);
  void moveTo(int32_t fromPos, int32_t toPos, int32_t operation);
  void beginBuffer(int32_t progress, int32_t cause);
  void endBuffer() { record("endBuffer"); }
  void cancel(int32_t progress);
  void finish() { record("finish"); }
  void failedwithCause(int32_t progress, int32_t cause);
  void failedwithStr(int32_t progress, const std::string& cause);
  void failedwithCauseErr(int32_t progress, int32_t cause, const std::string& errMsg);
  void failedwithStrErr(int32_t progress, const std::string& cause, const std::string& errMsg);
  void pause(int32_t progress);
  void resume(int32_t progress);
  void addAction(int32_t progress, const std::string& name, int32_t duration);
  void addAction(int32_t progress, const std::string& name, int32_t duration,
                 const std::map<std::string, std::string>& extra);
  // The phase name is joined unchanged, so the same text must be given to endPhase() for the two
  // to match: "intro" gives "ext_start_intro" and "ext_end_intro".
  void startPhase(const std::string& name) { record("ext_start_" + name); }
  void endPhase(const std::string& name) { record("ext_end_" + name); }
};

}  // namespace qf::tracker
