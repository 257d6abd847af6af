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

// One play of a music track: pending fields, properties and actions, each
// consumed by the next report. Pending actions are shared so that the views
// handed out for them can tell when a report has taken them.
struct MusicPlay {
  std::string songId;
  bool songIdReported = false;
  std::string albumId;
  int32_t musicLength = -1;
  std::string bitStream;
  std::string from;
  std::string station;
  int32_t nwModel = 0;
  std::string preMusicId;
  int64_t timestamp = 0;
  std::string id;
  std::string appId;
  Version appVer;
  std::string appRunId;
  std::string widgetId;
  PropMap props;
  std::vector<std::shared_ptr<Action>> acts;

  // A new play id and the current time.
  MusicPlay(std::string appIdValue, std::string runId, Version version, std::string wid);
  MusicPlay(const MusicPlay&) = delete;
  MusicPlay& operator=(const MusicPlay&) = delete;

  void record(const std::string& name, const std::vector<std::pair<std::string, std::string>>& actionProps = {});

  void launch() { record("launch"); }
  void startInit() { record("start_init"); }
  void endInit() { record("end_init"); }
  void startLoad() { record("start_load"); }
  void endLoad() { record("end_load"); }
  void startPlay();
  void switchBitStream(const std::string& stream) { record("switch_bit_stream", {{"bitstream", stream}}); }
  void switchStation(const std::string& stationId) { record("switch_station", {{"stationId", stationId}}); }
  void switchPlayMode(int32_t mode);
  void switchNetworkModel(int32_t model);
  void moveTo(int32_t fromPos, int32_t toPos);
  void beginBuffer(int32_t progress, int32_t cause);
  void endBuffer() { record("end_buffer"); }
  void cancel(int32_t progress);
  void finish() { record("finish"); }
  void failed(int32_t progress, const std::string& err);
  void pause(int32_t progress);
  void resume(int32_t progress);
  void addAction(int32_t progress, const std::string& name, int32_t duration);
  void addAction(int32_t progress, const std::string& name, int32_t duration,
                 const std::map<std::string, std::string>& extra);

  void addPropwithStr(const std::string& key, const std::string& value) { props::putFree(props, key, value); }
  void addPropwitEnum(int32_t keyIndex, const std::string& value) { props::putTable(props, keyIndex, value); }
  void setPlayMode(int32_t mode);
};

}  // namespace qf::tracker
