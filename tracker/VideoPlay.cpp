/*
 * Turns playback events into named actions with string properties and appends them to the play's
 * pending list. The event methods build their key/value pairs, translate numeric codes through the
 * kit tables and end in record(), which is the one place that adds to the list. Optional values
 * are left out of the action rather than written as blanks; which value means "not given" differs
 * per argument: below zero, zero or an empty string.
 */
#include "tracker/VideoPlay.h"

#include "tracker/KitTables.h"
#include "tracker/KitUtil.h"

namespace qf::tracker {

// The initializers follow the order in which the fields are declared, which is the order C++ runs
// them in. The id is a fresh UUID with its dashes removed.
VideoPlay::VideoPlay(std::string appIdValue, std::string runId, Version version, std::string wid)
    : timestamp(getCurrentTimeMs()),
      id(replaceAll(createUUID(), "-", "")),
      appId(std::move(appIdValue)),
      widgetId(std::move(wid)),
      appRunId(std::move(runId)),
      appVer(std::move(version)) {}

void VideoPlay::setBitStreamwithType(int32_t index) { bitStream = tables::bitStream(index); }

void VideoPlay::record(const std::string& name, const std::vector<std::pair<std::string, std::string>>& actionProps) {
  // A new shared object per call, so a view handed out for one action is not affected by later
  // ones.
  auto action = std::make_shared<Action>(name);
  for (const auto& [key, value] : actionProps) action->addProp(key, value);
  acts.push_back(std::move(action));
}

namespace {
std::string videoNum(int64_t value) { return std::to_string(value); }
}  // namespace

void VideoPlay::startPlay(int32_t startType) { record("start_play", {{"startType", tables::startType(startType)}}); }

// Zero is a real value here and only negatives mean "not given": (0, -1) records progress "0"
// alone, while (-1, -1) records nothing.
void VideoPlay::midPlay(int32_t progress, int32_t startType) {
  if (progress < 0 && startType < 0) return;
  std::vector<std::pair<std::string, std::string>> p;
  if (progress >= 0) p.emplace_back("progress", videoNum(progress));
  if (startType >= 0) p.emplace_back("startType", tables::startType(startType));
  record("mid_play", p);
}

void VideoPlay::switchBitStreamwithType(int32_t index) {
  record("switch_bitStream", {{"bitStream", tables::bitStream(index)}});
}

void VideoPlay::switchBitStreamwithStr(const std::string& stream) { record("switch_bitStream", {{"bitStream", stream}}); }

void VideoPlay::switchStation(const std::string& stationId) { record("switch_station", {{"stationId", stationId}}); }

// Model 0 drops the property but the action itself is still recorded.
void VideoPlay::switchNetworkModel(int32_t model) {
  std::vector<std::pair<std::string, std::string>> p;
  if (model != 0) p.emplace_back("networkModel", tables::networkModel(model));
  record("switch_network_model", p);
}

void VideoPlay::sendHeartbeat(int32_t progress, int32_t interval) {
  // Heartbeats are numbered over the play's whole life, across reports.
  ++heartCount;
  // Counted up before it is written, so the first heartbeat of a play carries "1".
  record("heartbeat", {{"prg", videoNum(progress)}, {"interval", videoNum(interval)}, {"heartCount", videoNum(heartCount)}});
}

// Both positions are written whatever their value; just the operation is optional, with 0 as "not
// given".
void VideoPlay::moveTo(int32_t fromPos, int32_t toPos, int32_t operation) {
  std::vector<std::pair<std::string, std::string>> p{{"from", videoNum(fromPos)}, {"to", videoNum(toPos)}};
  if (operation != 0) p.emplace_back("op", tables::operationMethod(operation));
  record("move_to", p);
}

void VideoPlay::beginBuffer(int32_t progress, int32_t cause) {
  std::vector<std::pair<std::string, std::string>> p{{"prg", videoNum(progress)}};
  if (cause != 0) p.emplace_back("cause", tables::bufferCause(cause));
  record("beginBuffer", p);
}

void VideoPlay::cancel(int32_t progress) { record("cancel", {{"prg", videoNum(progress)}}); }

// The four failure methods record the same "failed" action. They differ in whether the cause is a
// table code or the caller's own text, and in whether an error message can follow.
void VideoPlay::failedwithCause(int32_t progress, int32_t cause) {
  std::vector<std::pair<std::string, std::string>> p{{"prg", videoNum(progress)}};
  if (cause != 0) p.emplace_back("cause", tables::failCause(cause));
  record("failed", p);
}

void VideoPlay::failedwithStr(int32_t progress, const std::string& cause) {
  std::vector<std::pair<std::string, std::string>> p{{"prg", videoNum(progress)}};
  if (!cause.empty()) p.emplace_back("cause", cause);
  record("failed", p);
}

void VideoPlay::failedwithCauseErr(int32_t progress, int32_t cause, const std::string& errMsg) {
  std::vector<std::pair<std::string, std::string>> p{{"prg", videoNum(progress)}};
  if (cause != 0) p.emplace_back("cause", tables::failCause(cause));
  if (!errMsg.empty()) p.emplace_back("errMsg", errMsg);
  record("failed", p);
}

void VideoPlay::failedwithStrErr(int32_t progress, const std::string& cause, const std::string& errMsg) {
  std::vector<std::pair<std::string, std::string>> p{{"prg", videoNum(progress)}};
  if (!cause.empty()) p.emplace_back("cause", cause);
  if (!errMsg.empty()) p.emplace_back("errMsg", errMsg);
  record("failed", p);
}

void VideoPlay::pause(int32_t progress) { record("pause", {{"prg", videoNum(progress)}}); }

void VideoPlay::resume(int32_t progress) { record("resume", {{"prg", videoNum(progress)}}); }

// The "ext_" prefix keeps app-defined names apart from the built-in ones: "pause" is recorded as
// "ext_pause".
void VideoPlay::addAction(int32_t progress, const std::string& name, int32_t duration) {
  record("ext_" + name, {{"prg", videoNum(progress)}, {"duration", videoNum(duration)}});
}

void VideoPlay::addAction(int32_t progress, const std::string& name, int32_t duration,
                          const std::map<std::string, std::string>& extra) {
  std::vector<std::pair<std::string, std::string>> p{{"prg", videoNum(progress)}, {"duration", videoNum(duration)}};
  // The extras go in after the built-in pairs, and the first value of a key wins, so an extra
  // named "prg" or "duration" does not replace the argument.
  p.insert(p.end(), extra.begin(), extra.end());
  record("ext_" + name, p);
}

}  // namespace qf::tracker
