#include "tracker/MsgProc.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string_view>
#include <thread>

#include "platform/runtime/DispatchQueue.h"
#include "platform/runtime/OwnFolder.h"
#include "platform/runtime/RunLoop.h"
#include "tracker/AppMsg.h"
#include "tracker/EnvMsg.h"
#include "tracker/EventMsg.h"
#include "tracker/KitUtil.h"
#include "tracker/MsgSender.h"
#include "tracker/MusicPlayMsg.h"
#include "tracker/VideoPlayMsg.h"
#include "tracker/WidgetMsg.h"

namespace qf::tracker {
namespace {

constexpr const char* kTag = "MsgProc2";
constexpr const char* kRetryName = "-[MsgProc procRcvErr]";
constexpr const char* kWalkName = "-[MsgProc sndCachedfiles:pr:ex:pa:]";
constexpr double kPace = 1.0;
constexpr double kFirstBackoff = 2.0;
constexpr double kMaxBackoff = 64.0;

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
const std::array<SpoolType, MsgProc::kSpoolTypeCount>& spoolTypes() {
  static const std::array<SpoolType, MsgProc::kSpoolTypeCount> types{{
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

bool allDigits(std::string_view text) {
  return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The names the spool gives its files: a message's time in ms, and that
// with ".tmp" while it is written.
bool isSpoolName(std::string_view name) {
  if (name.ends_with(".tmp")) name.remove_suffix(4);
  return allDigits(name);
}

// A spool file goes by its own name in a spool folder of the client's,
// reached from the sandbox's root without following a link.
bool removeOwnSpoolFile(const std::string& path) {
  const std::filesystem::path file = std::filesystem::path(path).lexically_normal();
  const std::string name = file.filename().string();
  if (!isSpoolName(name) || !file.is_absolute()) return false;
  const auto folder = platform::OwnFolder::inSandbox(file.parent_path(), platform::OwnFolder::Open::kExisting);
  return folder && folder->removeFile(name);
}

void removeSpoolFile(const std::string& path, const char* where) {
  if (removeOwnSpoolFile(path)) {
    logWithTag(kTag, "%s:del file:%s success", where, path.c_str());
  } else {
    logWithTag(kTag, "%s:del file:%s error", where, path.c_str());
  }
}

bool samePath(const std::string& a, const std::string& b) {
  return std::filesystem::path(a).lexically_normal() == std::filesystem::path(b).lexically_normal();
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
      procQueue_(sque1.get()),
      walkQueue_(sque2.get()) {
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
      // Over the bound: to the spool at once, so waiting work stays bounded.
      logPlain("msg queue full, msgpri:%d", msg->pri);
      saveMsg(msg);
    }
  }
  requestWalks(0);
  return true;
}

void MsgProc::procMsg() {
  {
    std::lock_guard lock(backoffLock_);
    backoff_ = 0;
    walkNotBefore_ = 0;
  }
  requestWalks(kPace);
}

namespace {
// Clears the engine's pending-walk flag when the walk starts, or when its
// task is dropped without running, so a lost task never blocks later walks.
class PendingWalk {
 public:
  explicit PendingWalk(std::shared_ptr<std::atomic<bool>> flag) : flag_(std::move(flag)) {}
  ~PendingWalk() { flag_->store(false); }
  PendingWalk(const PendingWalk&) = delete;
  PendingWalk& operator=(const PendingWalk&) = delete;

 private:
  std::shared_ptr<std::atomic<bool>> flag_;
};
}  // namespace

void MsgProc::requestWalks(double delay) {
  // One walk covers every file and entry there is when it starts: while one
  // is waiting, asking again adds nothing.
  if (walkPending_->exchange(true)) return;
  scheduleWalk(delay, std::make_shared<PendingWalk>(walkPending_));
}

double MsgProc::backoffLeft() {
  std::lock_guard lock(backoffLock_);
  return walkNotBefore_ - platform::RunLoop::main().now();
}

void MsgProc::scheduleWalk(double delay, std::shared_ptr<void> pending) {
  delay = std::max(delay, backoffLeft());
  auto walk = [this, pending]() mutable {
    // A back-off that began after this walk was asked for holds it too.
    if (const double left = backoffLeft(); left > 0) {
      scheduleWalk(left, std::move(pending));
      return;
    }
    pending.reset();
    runWalks();
  };
  if (delay > 0) {
    walkQueue_->asyncAfter(delay, std::move(walk));
  } else {
    walkQueue_->async(std::move(walk));
  }
}

void MsgProc::runWalks() {
  const bool reached = procRcvErr() && procCached();
  std::lock_guard lock(backoffLock_);
  if (reached) {
    backoff_ = 0;
    walkNotBefore_ = 0;
    return;
  }
  backoff_ = backoff_ == 0 ? kFirstBackoff : std::min(backoff_ * 2, kMaxBackoff);
  walkNotBefore_ = platform::RunLoop::main().now() + backoff_;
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
    pauseTask(*procQueue_);
  } else {
    if (status != -1) logPlain("procQue err nwstatus:%d,msgpri:%d", status, msg->pri);
    // Only sends are paced: a message that cannot go out is on disk at once.
    saveMsg(msg);
  }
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
      if (!dropIfOversized(msg)) saveMsg(msg);
      break;
    default: {
      logPlain("receive error");
      // On disk before it waits in memory, so the end of the process does not
      // lose it. The list's lock is taken first: the spool walk, which checks
      // the list under it, never sends the new file while it waits here.
      std::lock_guard errors(mlockerr);
      {
        std::lock_guard files(mlockfile);
        msg->saveToLocal();
      }
      if (_mremsg.size() < options_.receiveErrorBound) {
        _mremsg.push_back(RcvErrMsg{std::move(msg), 1});
      } else {
        // Its file stays for the spool walk.
        logPlain("receive error list full, msgpri:%d", msg->pri);
        msg.reset();
      }
      break;
    }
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

bool MsgProc::inReceiveErrors(const std::string& spoolPath) const {
  std::lock_guard lock(mlockerr);
  return std::any_of(_mremsg.begin(), _mremsg.end(),
                     [&](const RcvErrMsg& e) { return !e.msg->spoolPath.empty() && samePath(e.msg->spoolPath, spoolPath); });
}

bool MsgProc::dropIfOversized(std::unique_ptr<MsgBase>& msg) {
  if (!msg->oversized) return false;
  logPlain("msg:%d,body over %zu bytes, dropped", msg->kind().typeCode, MsgSender::kMaxBody);
  if (!msg->spoolPath.empty()) removeSpoolFile(msg->spoolPath, "dropMsg");
  msg.reset();
  return true;
}

bool MsgProc::procRcvErr() {
  if (getNetworkStatus() == -1) return true;
  std::lock_guard lock(mlockerr);
  for (auto it = _mremsg.begin(); it != _mremsg.end();) {
    if (!networkUp(getNetworkStatus())) {
      ++it;
      continue;
    }
    switch (it->msg->sendToServer()) {
      case 0:
        logWithTag(kTag, "%s:send fail msg success", kRetryName);
        if (!it->msg->spoolPath.empty()) removeSpoolFile(it->msg->spoolPath, kRetryName);
        it = _mremsg.erase(it);
        break;
      case 1:
        logWithTag(kTag, "%s:connection server error", kRetryName);
        return false;
      case 2:
        logWithTag(kTag, "%s:send msg error", kRetryName);
        if (dropIfOversized(it->msg)) {
          it = _mremsg.erase(it);
        } else {
          ++it;
        }
        break;
      default:
        ++it->count;
        logWithTag(kTag, "%s:receive error,time:%d", kRetryName, it->count);
        if (it->count < 3) {
          ++it;
        } else {
          logPlain("procRcvErr:delete msg");
          if (!it->msg->spoolPath.empty()) removeSpoolFile(it->msg->spoolPath, kRetryName);
          it = _mremsg.erase(it);
        }
        break;
    }
    pauseWalk();
  }
  return true;
}

bool MsgProc::procCached() {
  const std::filesystem::path unsent = std::filesystem::path(getDocumentsPath()) / "Unsent";
  const auto& types = spoolTypes();
  for (int index = 0; index < static_cast<int>(types.size()); ++index) {
    const std::filesystem::path typeDir = unsent / types[index].kind->dirName;
    for (int32_t pri : decimalSubdirs(typeDir)) {
      const std::filesystem::path priDir = typeDir / std::to_string(pri);
      for (int32_t ext : decimalSubdirs(priDir)) {
        if (!networkUp(getNetworkStatus())) break;
        if (!sndCachedfiles(index, pri, ext, (priDir / std::to_string(ext)).string())) return false;
      }
    }
  }
  return true;
}

std::unique_ptr<MsgBase> MsgProc::loadSpooled(int typeIndex, std::istream& in, int32_t ext, int32_t pri) {
  if (typeIndex < 0 || typeIndex >= kSpoolTypeCount) return nullptr;
  return spoolTypes()[static_cast<size_t>(typeIndex)].loader(in, ext, pri);
}

bool MsgProc::sndCachedfiles(int index, int32_t pri, int32_t ext, const std::string& path) {
  std::vector<std::string> names;
  std::vector<std::string> leftovers;
  {
    std::error_code ec;
    std::filesystem::directory_iterator it(path, ec);
    if (ec) return true;
    for (std::filesystem::directory_iterator end; !ec && it != end; it.increment(ec)) {
      std::error_code typeEc;
      if (!it->is_regular_file(typeEc)) continue;
      std::string name = it->path().filename().string();
      // Only names the kit writes are its own; anything else is left alone.
      if (allDigits(name)) {
        names.push_back(std::move(name));
      } else if (name.ends_with(".tmp") && allDigits(std::string_view(name).substr(0, name.size() - 4))) {
        leftovers.push_back(std::move(name));
      }
    }
  }
  // Oldest first (names are times in ms): a walk that stops at an unreachable
  // collector has tried the message that has waited longest.
  std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
    return a.size() != b.size() ? a.size() < b.size() : a < b;
  });
  for (const std::string& name : leftovers) {
    // A write holds the file lock from its temporary file to its final name:
    // a temporary file seen under the lock was cut off by a process end.
    std::lock_guard lock(mlockfile);
    std::error_code ec;
    if (std::filesystem::exists(path + "/" + name, ec)) removeSpoolFile(path + "/" + name, "sndCachedfiles");
  }

  for (const std::string& name : names) {
    int32_t status = getNetworkStatus();
    if (!networkUp(status)) {
      logWithTag(kTag, "%s:network disconnect,pri:%d,nwstatus:%d", kWalkName, pri, status);
      return true;
    }
    std::string file = path + "/" + name;
    // Waiting in the receive-error list: the retry walk sends it.
    if (inReceiveErrors(file)) continue;
    logWithTag(kTag, "sndCachedfiles:%s", file.c_str());

    std::ifstream in;
    {
      std::lock_guard lock(mlockfile);
      in.open(file, std::ios::binary);
    }
    std::unique_ptr<MsgBase> msg = in.is_open() ? loadSpooled(index, in, ext, pri) : nullptr;
    in.close();
    if (!msg) {
      logWithTag(kTag, "snd cached file error,parse file error:%s", file.c_str());
      removeSpoolFile(file, "sndCachedfiles");
      continue;
    }
    msg->spoolPath = file;

    switch (msg->sendToServer()) {
      case 0:
        msg.reset();
        logWithTag(kTag, "%s:send local success", "sndCachedfiles");
        removeSpoolFile(file, "sndCachedfiles");
        break;
      case 1:
        // The file stays for a later walk.
        logWithTag(kTag, "%s:connection server error", "sndCachedfiles");
        return false;
      case 2:
        logWithTag(kTag, "%s:send msg error", "sndCachedfiles");
        if (!dropIfOversized(msg)) msg.reset();
        break;
      default:
        logWithTag(kTag, "%s:receive error", "sndCachedfiles");
        // The file stays until the retries end in an answer of 0 or give up.
        if (!appendReceiveError(msg)) {
          logWithTag(kTag, "%s:receive error list full, keep file:%s", "sndCachedfiles", file.c_str());
          msg.reset();
        }
        break;
    }
    pauseWalk();
  }
  return true;
}

}  // namespace qf::tracker
