/*
 * Builds the record of one music play and turns playback events into entries in its pending action
 * list. The named operations go through record, which makes an Action, attaches its properties and
 * appends it, so the list keeps call order. Numbers and table indexes become text on the way in.
 * Callers work on one shared record, and nothing here checks that events arrive in a sensible
 * order.
 */
#include "tracker/MusicPlay.h"

#include "tracker/KitTables.h"
#include "tracker/KitUtil.h"

namespace qf::tracker {

namespace {
// Action properties are pairs of strings, so positions, progress and durations pass through here;
// an int32_t widens to int64_t without loss.
std::string musicNum(int64_t value) { return std::to_string(value); }
}  // namespace

// Stamps the play and gives it an id of its own, a UUID with the dashes removed. The version is
// held by value, so it belongs to this play alone.
MusicPlay::MusicPlay(std::string appIdValue, std::string runId, Version version, std::string wid)
    : timestamp(getCurrentTimeMs()),
      id(replaceAll(createUUID(), "-", "")),
      appId(std::move(appIdValue)),
      appVer(std::move(version)),
      appRunId(std::move(runId)),
      widgetId(std::move(wid)) {}

// The action is filled before it is appended, so the list never holds a half-built entry.
void MusicPlay::record(const std::string& name, const std::vector<std::pair<std::string, std::string>>& actionProps) {
  auto action = std::make_shared<Action>(name);
  for (const auto& [key, value] : actionProps) action->addProp(key, value);
  acts.push_back(std::move(action));
}

void MusicPlay::startPlay() {
  record("start_play");
  // The song id goes out again with the next report.
  songIdReported = false;
}

void MusicPlay::switchPlayMode(int32_t mode) { record("swtich_play_mode", {{"playMode", tables::playMode(mode)}}); }

void MusicPlay::switchNetworkModel(int32_t model) {
  record("switch_network_model", {{"networkModel", tables::networkModel(model)}});
}

// Carries two positions and no prg: moveTo(10, 25) records from "10" and to "25".
void MusicPlay::moveTo(int32_t fromPos, int32_t toPos) { record("move_to", {{"from", musicNum(fromPos)}, {"to", musicNum(toPos)}}); }

void MusicPlay::beginBuffer(int32_t progress, int32_t cause) {
  record("begin_buffer", {{"prg", musicNum(progress)}, {"cause", tables::bufferCause(cause)}});
}

void MusicPlay::cancel(int32_t progress) { record("cancel", {{"prg", musicNum(progress)}}); }

void MusicPlay::failed(int32_t progress, const std::string& err) {
  record("failed", {{"prg", musicNum(progress)}, {"errMsg", err}});
}

void MusicPlay::pause(int32_t progress) { record("pause", {{"prg", musicNum(progress)}}); }

void MusicPlay::resume(int32_t progress) { record("resume", {{"prg", musicNum(progress)}}); }

// The ext_ prefix keeps caller-chosen names apart from the built-in ones: "pause" is recorded as
// "ext_pause".
void MusicPlay::addAction(int32_t progress, const std::string& name, int32_t duration) {
  record("ext_" + name, {{"prg", musicNum(progress)}, {"duration", musicNum(duration)}});
}

void MusicPlay::addAction(int32_t progress, const std::string& name, int32_t duration,
                          const std::map<std::string, std::string>& extra) {
  // prg and duration are added before the extras, which follow in the map's key order.
  std::vector<std::pair<std::string, std::string>> p{{"prg", musicNum(progress)}, {"duration", musicNum(duration)}};
  p.insert(p.end(), extra.begin(), extra.end());
  record("ext_" + name, p);
}

// Writes to the play's own properties, whereas switchPlayMode attaches the mode to a new action.
void MusicPlay::setPlayMode(int32_t mode) { props::putIfAbsent(props, "playMode", tables::playMode(mode)); }

}  // namespace qf::tracker
