/*
 * Keeps the collector's ext and interval values current by polling a URL. The poll thread sleeps
 * for the present interval, then getInfo fetches a body and takeReply checks it, compares it with
 * the last one and stores the numbers it holds. Readers take ext and interval from atomics without
 * a lock, while one process-wide mutex covers the reply text and the imei. A second mutex, one per
 * instance, covers only the thread handle.
 */
#include "tracker/Config.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <limits>

#include "platform/runtime/BoundedJson.h"
#include "platform/settings/AppSettings.h"
#include "tracker/ConUtilMonitor.h"
#include "tracker/KitUtil.h"
#include "tracker/PollClock.h"

namespace qf::tracker {

// These starting values repeat kDefaultExt and kDefaultInterval below; change both places
// together, or reset() no longer restores the state of a fresh process.
std::atomic<int32_t> Config::ext{2};
std::atomic<int32_t> Config::interval{60};

namespace {

constexpr int32_t kDefaultExt = 2;
constexpr int32_t kDefaultInterval = 60;

// Guards the reply text, so two fetches cannot both take a reply, and imei.
std::mutex& valuesMutex() {
  static std::mutex m;
  return m;
}
std::string& lastReplyText() {
  static std::string text;
  return text;
}
std::string& imeiText() {
  static std::string text;
  return text;
}

// Decodes each sequence to its code point so that range checks can follow the bit checks. C3 A9
// gives 3, then (3 << 6) | 0x29 = 0xE9 and passes; ED A0 80 gives 0xD800, a surrogate, and fails.
bool isValidUtf8(const std::string& text) {
  size_t i = 0;
  const size_t n = text.size();
  while (i < n) {
    const auto c = static_cast<unsigned char>(text[i]);
    size_t len = 0;
    uint32_t cp = 0;
    if (c < 0x80) {
      ++i;
      continue;
    } else if ((c & 0xE0) == 0xC0) {
      len = 2;
      cp = c & 0x1F;
    } else if ((c & 0xF0) == 0xE0) {
      len = 3;
      cp = c & 0x0F;
    } else if ((c & 0xF8) == 0xF0) {
      len = 4;
      cp = c & 0x07;
    } else {
      return false;
    }
    // A sequence cut off at the end of the text is refused before the loop can read past the last
    // byte.
    if (i + len > n) return false;
    for (size_t k = 1; k < len; ++k) {
      const auto cc = static_cast<unsigned char>(text[i + k]);
      if ((cc & 0xC0) != 0x80) return false;
      cp = (cp << 6) | (cc & 0x3F);
    }
    // Overlong forms, surrogates and values past U+10FFFF are not UTF-8.
    if ((len == 2 && cp < 0x80) || (len == 3 && cp < 0x800) || (len == 4 && cp < 0x10000) || cp > 0x10FFFF ||
        (cp >= 0xD800 && cp <= 0xDFFF)) {
      return false;
    }
    i += len;
  }
  return true;
}

int32_t clampToInt32(double value) {
  const double cut = std::trunc(value);
  if (cut >= static_cast<double>(std::numeric_limits<int32_t>::max())) return std::numeric_limits<int32_t>::max();
  if (cut <= static_cast<double>(std::numeric_limits<int32_t>::min())) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(cut);
}

// Passes null through, so lookups can be chained: one missing or non-object level makes the final
// result null.
const nlohmann::json* member(const nlohmann::json* object, const char* key) {
  if (!object || !object->is_object()) return nullptr;
  auto it = object->find(key);
  return it == object->end() ? nullptr : &*it;
}

}  // namespace

std::string Config::imei() {
  std::lock_guard<std::mutex> lock(valuesMutex());
  return imeiText();
}

void Config::setImei(std::string value) {
  std::lock_guard<std::mutex> lock(valuesMutex());
  imeiText() = std::move(value);
}

std::string Config::lastReply() {
  std::lock_guard<std::mutex> lock(valuesMutex());
  return lastReplyText();
}

void Config::reset() {
  std::lock_guard<std::mutex> lock(valuesMutex());
  ext.store(kDefaultExt);
  interval.store(kDefaultInterval);
  lastReplyText().clear();
  imeiText().clear();
}

std::optional<int32_t> Config::intValue(const nlohmann::json& value) {
  if (value.is_number_integer()) {
    // Unsigned values count as integers too, so they are split off first: reading one above the
    // int64 range as int64 would turn it negative.
    if (value.is_number_unsigned()) {
      const auto u = value.get<uint64_t>();
      return u > static_cast<uint64_t>(std::numeric_limits<int32_t>::max()) ? std::numeric_limits<int32_t>::max()
                                                                             : static_cast<int32_t>(u);
    }
    const auto i = value.get<int64_t>();
    return static_cast<int32_t>(std::clamp<int64_t>(i, std::numeric_limits<int32_t>::min(),
                                                    std::numeric_limits<int32_t>::max()));
  }
  if (value.is_number_float()) {
    const double d = value.get<double>();
    if (!std::isfinite(d)) return std::nullopt;
    return clampToInt32(d);
  }
  if (value.is_string()) {
    const std::string& text = value.get_ref<const std::string&>();
    const char* begin = text.c_str();
    while (*begin == ' ' || *begin == '\t' || *begin == '\n' || *begin == '\r') ++begin;
    if (*begin == '\0') return std::nullopt;
    // Decimal numbers only: no hex, no "inf" or "nan".
    for (const char* p = begin; *p; ++p) {
      const char c = *p;
      const bool allowed = (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.' || c == 'e' || c == 'E' ||
                           c == ' ' || c == '\t' || c == '\n' || c == '\r';
      if (!allowed) return std::nullopt;
    }
    char* end = nullptr;
    errno = 0;
    const double d = std::strtod(begin, &end);
    if (end == begin) return std::nullopt;
    while (*end == ' ' || *end == '\t' || *end == '\n' || *end == '\r') ++end;
    // Anything but white space after the number refuses the whole text: "12.9 " gives 12, "1 2"
    // gives none.
    if (*end != '\0') return std::nullopt;
    if (std::isnan(d)) return std::nullopt;
    // Out of range gives +-HUGE_VAL, which clamps like any large number.
    return clampToInt32(d);
  }
  return std::nullopt;
}

void Config::takeReply(const std::string& body) {
  if (!isValidUtf8(body)) return;
  std::lock_guard<std::mutex> lock(valuesMutex());
  if (body == lastReplyText()) return;
  // Stored before parsing, so a body that fails to parse is logged once and skipped when it comes
  // again unchanged.
  lastReplyText() = body;

  // Bounded like every reply: a deeply nested one is refused before anything is built.
  auto parsed = platform::BoundedJson::parse(body);
  if (!parsed) {
    logPlain("parse cofig info error!");
    return;
  }
  const nlohmann::json& doc = *parsed;
  if (!doc.is_object()) return;
  const nlohmann::json* res = member(&doc, "res");
  if (!res) {
    logPlain("get dic res value error!");
    return;
  }
  const nlohmann::json* value = member(res, "value");
  const nlohmann::json* sync = member(value, "sync");
  const nlohmann::json* intervalValue = member(sync, "interval");
  const nlohmann::json* extValue = member(value, "ext");

  // Once res is present, a missing or unusable number becomes 0 instead of keeping the old value.
  // pollLoop raises an interval of 0 to one minute.
  const int32_t newInterval = intervalValue ? intValue(*intervalValue).value_or(0) : 0;
  interval.store(newInterval);
  logPlain("Config::getInfo interval:%d", newInterval);
  const int32_t newExt = extValue ? intValue(*extValue).value_or(0) : 0;
  ext.store(newExt);
  logPlain("Config::getInfo ext:%d", newExt);
}

void Config::getInfo() {
  const auto& settings = platform::AppSettings::shared();
  const std::string base = settings.collectorConfigUrl;
  // imei() releases the mutex before the blocking GET starts, so other callers do not wait on the
  // network.
  auto body = ConUtilMonitor::URLReq(base, "imei=" + imei(), settings.collectorConfigTimeout);
  if (!body) return;
  takeReply(*body);
}

Config::Config(std::shared_ptr<PollClock> clock) : clock_(clock ? std::move(clock) : PollClock::steady()) {}

Config::~Config() { stopPoll(); }

void Config::startPoll() {
  std::lock_guard<std::mutex> lock(threadMutex_);
  if (thread_.joinable()) return;
  thread_ = std::jthread([this](std::stop_token stop) { pollLoop(stop); });
}

void Config::stopPoll() {
  std::jthread thread;
  {
    std::lock_guard<std::mutex> lock(threadMutex_);
    if (!thread_.joinable()) return;
    // Moved out under the lock and joined outside it, so polling() is not held up while a fetch
    // finishes. The poll thread must not call this, as a thread cannot join itself.
    thread = std::move(thread_);
  }
  logPlain("config deinit");
  thread.request_stop();
  thread.join();
}

bool Config::polling() const {
  std::lock_guard<std::mutex> lock(threadMutex_);
  return thread_.joinable();
}

void Config::pollLoop(std::stop_token stop) {
  while (!stop.stop_requested()) {
    // An interval of 0 or less would fetch without pause: at least a minute.
    const int64_t minutes = std::max<int64_t>(interval.load(), 1);
    // The pause comes first, so the first fetch follows one whole interval. The product needs 64
    // bits: 2147483647 * 60 does not fit in int32.
    if (!clock_->waitFor(minutes * 60, stop)) break;
    getInfo();
  }
}

}  // namespace qf::tracker
