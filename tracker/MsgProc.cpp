#include "tracker/MsgProc.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "platform/runtime/DispatchQueue.h"
#include "platform/runtime/RunLoop.h"
#include "tracker/AppMsg.h"
#include "tracker/EnvMsg.h"
#include "tracker/EventMsg.h"
#include "tracker/KitUtil.h"
#include "tracker/MusicPlayMsg.h"
#include "tracker/VideoPlayMsg.h"
#include "tracker/WidgetMsg.h"

namespace qf::tracker {
namespace {

constexpr const char* kTag = "MsgProc2";
constexpr const char* kRetryName = "-[MsgProc procRcvErr]";
constexpr const char* kWalkName = "-[MsgProc sndCachedfiles:pr:ex:pa:]";
constexpr double kPace = 1.0;

using Loader = std::unique_ptr<MsgBase> (*)(std::istream&, int32_t ext, int32_t pri);

template <class Msg, class Request>
std::unique_ptr<MsgBase> load(std::istream& in, int32_t ext, int32_t pri) {
  Request request;
  if (!request.ParseFromIstream(&in)) return nullptr;
  return std::make_unique<Msg>(request, ext, pri);
}

struct SpoolType {
  const MsgKind* kind;
  Loader loader;
};

// Walk order of the spool's type directories.
const std::array<SpoolType, 6>& spoolTypes() {
  static const std::array<SpoolType, 6> types{{
      {&EnvMsg::kKind, &load<EnvMsg, msg::EnvironmentRequest>},
      {&AppMsg::kKind, &load<AppMsg, msg::AppRequest>},
      {&EventMsg::kKind, &load<EventMsg, msg::EventRequest>},
      {&VideoPlayMsg::kKind, &load<VideoPlayMsg, msg::PlayRequest>},
      {&MusicPlayMsg::kKind, &load<MusicPlayMsg, msg::MusicPlayRequest>},
      {&WidgetMsg::kKind, &load<WidgetMsg, msg::WidgetRequest>},
  }};
  return types;
}

bool networkUp(int32_t status) { return status == 0 || status == 1; }

// Subdirectories whose names are canonical decimal int32 values, ascending.
std::vector<int32_t> decimalSubdirs(const std::filesystem::path& dir) {
  std::vector<int32_t> values;
  std::error_code ec;
  for (std::filesystem::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    std::error_code typeEc;
    if (!it->is_directory(typeEc)) continue;
    std::string name = it->path().filename().string();
    int32_t value = 0;
    auto [ptr, err] = std::from_chars(name.data(), name.data() + name.size(), value);
    if (err != std::errc() || ptr != name.data() + name.size() || std::to_string(value) != name) continue;
    values.push_back(value);
  }
  std::sort(values.begin(), values.end());
  return values;
}

void removeSpoolFile(const std::string& path) {
  std::error_code ec;
  if (std::filesystem::remove(path, ec)) {
    logWithTag(kTag, "%s:del file:%s success", "sndCachedfiles", path.c_str());
  } else {
    logWithTag(kTag, "%s:del file:%s error", "sndCachedfiles", path.c_str());
  }
}

}  // namespace

MsgProc& MsgProc::sharedMsgProc() {
  // Never destroyed: its queues may still run while the process exits.
  static auto* shared = new MsgProc();
  return *shared;
}

MsgProc::MsgProc() : MsgProc(Options{}) {}

MsgProc::MsgProc(Options options)
    : options_(std::move(options)),
      sque1(platform::DispatchQueue::makeSerial("com.quor.olvan.procmsg")),
      sque2(platform::DispatchQueue::makeSerial("com.quor.olvan.proccache")),
      procQueue_(sque1.get()) {
  logPlain("MsgProc2 Init");
}

MsgProc::~MsgProc() {
  // Stop the queues first: their tasks refer to this engine.
  sque1.reset();
  sque2.reset();
}

bool MsgProc::putInQueue(std::unique_ptr<MsgBase> msg) {
  if (msg) {
    bool queued = false;
    {
      std::lock_guard lock(_mlock);
      if (_msgque.size() < options_.queueBound) {
        _msgque.push_back(std::move(msg));
        queued = true;
      }
    }
    if (queued) {
      sque1->async([this] { procQue(); });
    } else {
      // Over the bound: spool it through the same paced save path.
      auto held = std::make_shared<std::unique_ptr<MsgBase>>(std::move(msg));
      sque1->async([this, held] {
        logPlain("msg queue full, msgpri:%d", (*held)->pri);
        saveMsg(*held);
        pauseTask(*procQueue_);
      });
    }
  }
  sque2->async([this] {
    procRcvErr();
    procCached();
  });
  return true;
}

void MsgProc::procMsg() {
  sque2->asyncAfter(kPace, [this] {
    procRcvErr();
    procCached();
  });
}

size_t MsgProc::queuedCount() const {
  std::lock_guard lock(_mlock);
  return _msgque.size();
}

size_t MsgProc::receiveErrorCount() const {
  std::lock_guard lock(mlockerr);
  return _mremsg.size();
}

void MsgProc::pauseTask(platform::DispatchQueue& queue) {
  if (options_.taskPause) {
    options_.taskPause(queue, kPace);
  } else {
    queue.pause(kPace);
  }
}

void MsgProc::pauseWalk() {
  if (options_.walkPause) {
    options_.walkPause(kPace);
  } else if (platform::RunLoop::main().mode() == platform::RunLoop::Mode::RealTime) {
    std::this_thread::sleep_for(std::chrono::duration<double>(kPace));
  }
  // On a virtual clock the walk is a single step: it does not wait.
}

void MsgProc::procQue() {
  std::unique_ptr<MsgBase> msg;
  {
    std::lock_guard lock(_mlock);
    if (_msgque.empty()) return;
    msg = std::move(_msgque.front());
    _msgque.pop_front();
  }
  int32_t status = getNetworkStatus();
  if (networkUp(status)) {
    sndMsg(msg);
  } else {
    if (status != -1) logPlain("procQue err nwstatus:%d,msgpri:%d", status, msg->pri);
    saveMsg(msg);
  }
  pauseTask(*procQueue_);
}

void MsgProc::sndMsg(std::unique_ptr<MsgBase>& msg) {
  switch (msg->sendToServer()) {
    case 0:
      logPlain("msg send success");
      msg.reset();
      break;
    case 1:
      logPlain("server connection error");
      saveMsg(msg);
      break;
    case 2:
      logPlain("send error");
      saveMsg(msg);
      break;
    default:
      logPlain("receive error");
      if (!appendReceiveError(msg)) {
        logPlain("receive error list full, msgpri:%d", msg->pri);
        saveMsg(msg);
      }
      break;
  }
}

void MsgProc::saveMsg(std::unique_ptr<MsgBase>& msg) {
  {
    std::lock_guard lock(mlockfile);
    msg->saveToLocal();
  }
  msg.reset();
}

bool MsgProc::appendReceiveError(std::unique_ptr<MsgBase>& msg) {
  std::lock_guard lock(mlockerr);
  if (_mremsg.size() >= options_.receiveErrorBound) return false;
  _mremsg.push_back(RcvErrMsg{std::move(msg), 1});
  return true;
}

void MsgProc::procRcvErr() {
  if (getNetworkStatus() == -1) return;
  std::lock_guard lock(mlockerr);
  for (auto it = _mremsg.begin(); it != _mremsg.end();) {
    if (!networkUp(getNetworkStatus())) {
      ++it;
      continue;
    }
    switch (it->msg->sendToServer()) {
      case 0:
        logWithTag(kTag, "%s:send fail msg success", kRetryName);
        it = _mremsg.erase(it);
        break;
      case 1:
        logWithTag(kTag, "%s:connection server error", kRetryName);
        ++it;
        break;
      case 2:
        logWithTag(kTag, "%s:send msg error", kRetryName);
        ++it;
        break;
      default:
        ++it->count;
        logWithTag(kTag, "%s:receive error,time:%d", kRetryName, it->count);
        if (it->count < 3) {
          ++it;
        } else {
          logPlain("procRcvErr:delete msg");
          it = _mremsg.erase(it);
        }
        break;
    }
    pauseWalk();
  }
}

void MsgProc::procCached() {
  const std::filesystem::path unsent = std::filesystem::path(getDocumentsPath()) / "Unsent";
  const auto& types = spoolTypes();
  for (int index = 0; index < static_cast<int>(types.size()); ++index) {
    const std::filesystem::path typeDir = unsent / types[index].kind->dirName;
    for (int32_t pri : decimalSubdirs(typeDir)) {
      const std::filesystem::path priDir = typeDir / std::to_string(pri);
      for (int32_t ext : decimalSubdirs(priDir)) {
        if (!networkUp(getNetworkStatus())) break;
        sndCachedfiles(index, pri, ext, (priDir / std::to_string(ext)).string());
      }
    }
  }
}

void MsgProc::sndCachedfiles(int index, int32_t pri, int32_t ext, const std::string& path) {
  std::vector<std::string> names;
  {
    std::error_code ec;
    std::filesystem::directory_iterator it(path, ec);
    if (ec) return;
    for (std::filesystem::directory_iterator end; !ec && it != end; it.increment(ec)) {
      std::error_code typeEc;
      if (!it->is_regular_file(typeEc)) continue;
      std::string name = it->path().filename().string();
      // A save still in progress, or one cut off by the end of a process.
      if (name.ends_with(".tmp")) continue;
      names.push_back(std::move(name));
    }
  }

  const SpoolType& type = spoolTypes()[static_cast<size_t>(index)];
  for (const std::string& name : names) {
    int32_t status = getNetworkStatus();
    if (!networkUp(status)) {
      logWithTag(kTag, "%s:network disconnect,pri:%d,nwstatus:%d", kWalkName, pri, status);
      return;
    }
    std::string file = path + "/" + name;
    logWithTag(kTag, "sndCachedfiles:%s", file.c_str());

    std::ifstream in;
    {
      std::lock_guard lock(mlockfile);
      in.open(file, std::ios::binary);
    }
    std::unique_ptr<MsgBase> msg = in.is_open() ? type.loader(in, ext, pri) : nullptr;
    in.close();
    if (!msg) {
      logWithTag(kTag, "snd cached file error,parse file error:%s", file.c_str());
      removeSpoolFile(file);
      continue;
    }

    switch (msg->sendToServer()) {
      case 0:
        msg.reset();
        logWithTag(kTag, "%s:send local success", "sndCachedfiles");
        removeSpoolFile(file);
        break;
      case 1:
        logWithTag(kTag, "%s:connection server error", "sndCachedfiles");
        msg.reset();
        break;
      case 2:
        logWithTag(kTag, "%s:send msg error", "sndCachedfiles");
        msg.reset();
        break;
      default:
        logWithTag(kTag, "%s:receive error", "sndCachedfiles");
        if (appendReceiveError(msg)) {
          removeSpoolFile(file);
        } else {
          // The list is full: the file stays for a later walk.
          logWithTag(kTag, "%s:receive error list full, keep file:%s", "sndCachedfiles", file.c_str());
          msg.reset();
        }
        break;
    }
    pauseWalk();
  }
}

}  // namespace qf::tracker
