#pragma once

#include <cstdint>
#include <memory>

#include "AppRequest.pb.h"
#include "EnvironmentRequest.pb.h"
#include "EventRequest.pb.h"
#include "MusicPlayRequest.pb.h"
#include "PlayRequest.pb.h"
#include "WidgetRequest.pb.h"

namespace qf::tracker {

struct App;
struct Environment;
struct Event;
struct MusicPlay;
struct VideoPlay;
struct Widget;
class AppMsg;
class EnvMsg;
class EventMsg;
class MusicPlayMsg;
class VideoPlayMsg;
class WidgetMsg;

// The build steps: each fills a request from its record, ending with the
// kit's common properties. The app and play builds take what they report out
// of the record and answer false (record untouched) when nothing is new.
namespace build {

void eventRequest(const Event& record, msg::EventRequest* request);
void widgetRequest(const Widget& record, msg::WidgetRequest* request);
bool appRequest(App& record, msg::AppRequest* request);
bool playRequest(VideoPlay& record, msg::PlayRequest* request);
bool musicPlayRequest(MusicPlay& record, msg::MusicPlayRequest* request);
void environmentRequest(const Environment& record, msg::EnvironmentRequest* request);

// The messages made from records; null when the build found nothing to report.
std::unique_ptr<EventMsg> eventMsg(const Event& record, int32_t ext, int32_t pri);
std::unique_ptr<WidgetMsg> widgetMsg(const Widget& record, int32_t ext, int32_t pri);
std::unique_ptr<AppMsg> appMsg(App& record, int32_t ext, int32_t pri);
std::unique_ptr<VideoPlayMsg> videoPlayMsg(VideoPlay& record, int32_t ext, int32_t pri);
std::unique_ptr<MusicPlayMsg> musicPlayMsg(MusicPlay& record, int32_t ext, int32_t pri);
std::unique_ptr<EnvMsg> envMsg(const Environment& record, int32_t ext, int32_t pri);

}  // namespace build
}  // namespace qf::tracker
