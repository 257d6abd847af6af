/*
 * Holds the tracker's shared run-time values and the helpers for ids, time, paths, text and
 * logging. The state sits in one process-wide object with three mutexes, one each for the string
 * values, the device identifier and the log sink, while the area is an atomic beside them. The
 * collector host stays empty until setArea runs, and getAuid makes and stores an identifier when
 * none is found. Log lines are formatted first, then pass through emit to the sink or to standard
 * error.
 */
#include "tracker/KitUtil.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <uuid/uuid.h>

#include <atomic>
#include <cerrno>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <iostream>
#include <mutex>
#include <optional>
#include <string_view>

#include "platform/runtime/OwnFolder.h"
#include "platform/runtime/RunLoop.h"
#include "platform/runtime/Sandbox.h"
#include "platform/settings/AppSettings.h"
#include "tracker/AuidStore.h"
#include "tracker/ConUtil.h"

namespace qf::tracker {
namespace {

struct KitStrings {
  std::string sessionId;
  std::string region;
  std::string collectorHost;
  std::string startId;
  std::string deviceModel;
};

// The kit's sending threads may still use these while the process exits, so
// none of them is ever destroyed.
struct KitState {
  std::mutex valuesMutex;
  KitStrings values;
  std::mutex auidMutex;
  std::shared_ptr<AuidStore> auidStore;
  std::string runAuid;  // first id made in this run, kept when the store fails
  std::mutex logMutex;
  LogSink logSink;
};
// Built on first use and deliberately never deleted; the function-local static makes that first
// use thread-safe.
KitState& kitState() {
  static auto* state = new KitState();
  return *state;
}

std::mutex& g_valuesMutex = kitState().valuesMutex;
KitStrings& g_values = kitState().values;
std::atomic<int32_t> g_area{0};

std::mutex& g_auidMutex = kitState().auidMutex;
std::shared_ptr<AuidStore>& g_auidStore = kitState().auidStore;
std::string& g_runAuid = kitState().runAuid;

std::mutex& g_logMutex = kitState().logMutex;
LogSink& g_logSink = kitState().logSink;

// The copy is made while the lock is held, so the caller keeps a whole string even if a setter
// replaces the field right after.
std::string read(std::string KitStrings::*field) {
  std::lock_guard lock(g_valuesMutex);
  return g_values.*field;
}

void write(std::string KitStrings::*field, std::string value) {
  std::lock_guard lock(g_valuesMutex);
  g_values.*field = std::move(value);
}

// The sink runs with the log mutex held, which keeps lines from different threads apart. A sink
// must not log or call setLogSink itself, because the mutex is not recursive.
void emit(const std::string& line) {
  std::lock_guard lock(g_logMutex);
  if (g_logSink) {
    g_logSink(line);
  } else {
    // Through std::cerr, in one piece, as the client's other lines.
    std::cerr << (line + "\n");
  }
}

// Formats twice, first to measure and then to write. A va_list is used up by one pass, hence the
// copy. A formatting error gives an empty string, just as empty output does.
std::string vformat(const char* format, va_list args) {
  va_list copy;
  va_copy(copy, args);
  int size = std::vsnprintf(nullptr, 0, format, copy);
  va_end(copy);
  if (size <= 0) return {};
  // vsnprintf also writes a terminator: "abc" measures 3, needs 4 bytes and is cut back to 3
  // below.
  std::string out(static_cast<size_t>(size) + 1, '\0');
  std::vsnprintf(out.data(), out.size(), format, args);
  out.resize(static_cast<size_t>(size));
  return out;
}

// Areas without their own case, such as 2, 3 or a negative value, take the US host. A host left
// empty in the settings falls back to the general collector.
std::string collectorFor(int32_t area) {
  const auto& settings = platform::AppSettings::shared();
  const auto& hosts = settings.collectorHosts;
  std::string host;
  switch (area) {
    case 0: host = hosts.home; break;
    case 1: host = hosts.hongKong; break;
    case 4: host = hosts.india; break;
    case 5: host = hosts.russia; break;
    default: host = hosts.us; break;
  }
  return host.empty() ? settings.collector : host;
}

}  // namespace

std::string kitVersion() { return "0.2.6"; }
std::string kitSessionId() { return read(&KitStrings::sessionId); }
void setKitSessionId(std::string value) { write(&KitStrings::sessionId, std::move(value)); }
std::string kitRegion() { return read(&KitStrings::region); }
void setKitRegion(std::string value) { write(&KitStrings::region, std::move(value)); }
int32_t kitArea() { return g_area.load(); }
std::string kitCollectorHost() { return read(&KitStrings::collectorHost); }
std::string kitStartId() { return read(&KitStrings::startId); }
void setKitStartId(std::string value) { write(&KitStrings::startId, std::move(value)); }
std::string kitDeviceModel() { return read(&KitStrings::deviceModel); }
void setKitDeviceModel(std::string value) { write(&KitStrings::deviceModel, std::move(value)); }

void setArea(int32_t area) {
  g_area.store(area);
  write(&KitStrings::collectorHost, collectorFor(area));
}

std::string createUUID() {
  uuid_t uuid;
  uuid_generate_random(uuid);
  // 36 characters plus the terminating zero.
  char text[37];
  uuid_unparse_upper(uuid, text);
  return text;
}

// The lock covers reading, creating and writing, so two threads asking first get the same
// identifier. The stored form keeps its dashes; they are dropped only from the returned copy.
std::string getAuid() {
  std::lock_guard lock(g_auidMutex);
  if (!g_auidStore) g_auidStore = AuidStore::keychain();
  std::optional<std::string> stored = g_auidStore->read();
  if (!stored || stored->empty()) {
    if (g_runAuid.empty()) g_runAuid = createUUID();
    if (g_runAuid.empty()) {
      logPlain("Can't get auid");
      return {};
    }
    // If this write does not last, the next call finds the store empty again and offers the same
    // g_runAuid, so the identifier stays stable within the run.
    g_auidStore->write(g_runAuid);
    stored = g_runAuid;
  }
  return replaceAll(*stored, "-", "");
}

std::string replaceAll(std::string text, std::string_view pattern, std::string_view replacement) {
  // An empty pattern matches at any position, so the loop below would never end.
  if (pattern.empty()) return text;
  size_t pos = 0;
  while ((pos = text.find(pattern, pos)) != std::string::npos) {
    text.replace(pos, pattern.size(), replacement);
    // Skips the inserted text, so replacing "a" with "aa" does not match its own output.
    pos += replacement.size();
  }
  return text;
}

int64_t getCurrentTimeMs() {
  return static_cast<int64_t>(std::floor(platform::RunLoop::main().wallSeconds() * 1000.0));
}

std::string getDocumentsPath() { return platform::Sandbox::shared().documents().string(); }

// The added trailing slash lets the loop handle the last component too: "/a/b" tries "/a", then
// "/a/b". If the last directory already exists, the result is -1 and not 0.
int makeDirs(const std::string& path, mode_t mode) {
  std::string full = path;
  if (full.empty() || full.back() != '/') full += '/';
  int result = 0;
  for (size_t slash = full.find('/'); slash != std::string::npos; slash = full.find('/', slash + 1)) {
    std::string part = full.substr(0, slash);
    if (part.empty()) continue;
    result = ::mkdir(part.c_str(), mode);
    if (result != 0 && errno != EEXIST) break;
  }
  return result;
}

int32_t getNetworkStatus() { return ConUtil::sharedConUtil().nwStatus(); }

void logWithTag(const char* tag, const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::string message = vformat(format, args);
  va_end(args);
  emit("[" + std::string(tag) + "] " + message);
}

void logPlain(const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::string message = vformat(format, args);
  va_end(args);
  emit(message);
}

void setLogSink(LogSink sink) {
  std::lock_guard lock(g_logMutex);
  g_logSink = std::move(sink);
}

namespace {

// The name the log switch gives a run's file: "YYYY-MM-DD HH:MM:SS.log".
bool isLogFileName(std::string_view name) {
  // A '0' stands for any digit and other characters must match exactly. Ranges are not checked, so
  // month 99 passes.
  constexpr std::string_view kShape = "0000-00-00 00:00:00.log";
  if (name.size() != kShape.size()) return false;
  for (size_t i = 0; i < name.size(); ++i) {
    const bool digit = name[i] >= '0' && name[i] <= '9';
    if (kShape[i] == '0' ? !digit : name[i] != kShape[i]) return false;
  }
  return true;
}

}  // namespace

bool redirectOutputToLogFile(std::string_view deviceModel) {
  constexpr std::string_view kSimulator = "Simulator";
  if (deviceModel.ends_with(kSimulator) || ::isatty(STDOUT_FILENO)) return false;
  // The log folder is the client's own, below the sandbox's Documents: a
  // link at its name is replaced by a folder, and of what stands in it only
  // earlier runs' logs go, by the names this gives them.
  auto folder = platform::OwnFolder::inSandbox("Documents/Log", platform::OwnFolder::Open::kCreate);
  if (!folder) return false;
  folder->removeFiles(isLogFileName);

  auto seconds = static_cast<time_t>(std::floor(platform::RunLoop::main().wallSeconds()));
  std::tm local{};
  localtime_r(&seconds, &local);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H:%M:%S", &local);
  const std::string name = std::string(stamp) + ".log";
  const int fd = ::openat(folder->descriptor(), name.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_NOFOLLOW | O_CLOEXEC,
                          0600);
  if (fd < 0) return false;
  // Text still buffered belongs to the old destination and must leave before the descriptors are
  // switched.
  std::fflush(stdout);
  std::fflush(stderr);
  // Both are tried even if the first fails, so false can also mean that one stream was redirected.
  const bool out = ::dup2(fd, STDOUT_FILENO) >= 0;
  const bool err = ::dup2(fd, STDERR_FILENO) >= 0;
  ::close(fd);
  return out && err;
}

// g_runAuid survives the change, so an identifier made earlier in this run is written to the new
// store if that one is empty.
void setAuidStore(std::shared_ptr<AuidStore> store) {
  std::lock_guard lock(g_auidMutex);
  g_auidStore = std::move(store);
}

// The log sink is kept, and an identifier already in the store is not erased: the next getAuid
// reads it back.
void resetKitValues() {
  {
    std::lock_guard lock(g_valuesMutex);
    g_values = KitStrings{};
  }
  g_area.store(0);
  std::lock_guard lock(g_auidMutex);
  g_auidStore.reset();
  g_runAuid.clear();
}

}  // namespace qf::tracker
