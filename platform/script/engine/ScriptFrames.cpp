#include "platform/script/engine/ScriptFrames.h"

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>

#include "platform/runtime/BoundedJson.h"

namespace qf::platform::script {
namespace {

using Clock = std::chrono::steady_clock;

bool writeAll(int fd, const char* data, size_t size) {
  while (size > 0) {
    const ssize_t n = ::send(fd, data, size, MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    data += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

// Reads exactly `size` bytes before `deadline` (none: no deadline).
ScriptFrames::ReadEnd readAll(int fd, char* data, size_t size, std::optional<Clock::time_point> deadline) {
  while (size > 0) {
    int timeout = -1;
    if (deadline) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(*deadline - Clock::now());
      if (left.count() <= 0) return ScriptFrames::ReadEnd::kTimedOut;
      // Rounded up, so a wait never ends a little before its deadline.
      timeout = static_cast<int>(std::min<int64_t>(left.count() + 1, INT32_MAX));
    }
    pollfd ready{fd, POLLIN, 0};
    const int polled = ::poll(&ready, 1, timeout);
    if (polled < 0 && errno == EINTR) continue;
    if (polled < 0) return ScriptFrames::ReadEnd::kBroken;
    if (polled == 0) continue;
    const ssize_t n = ::recv(fd, data, size, 0);
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    if (n == 0) return ScriptFrames::ReadEnd::kClosed;
    if (n < 0) return ScriptFrames::ReadEnd::kBroken;
    data += n;
    size -= static_cast<size_t>(n);
  }
  return ScriptFrames::ReadEnd::kFrame;
}

}  // namespace

std::string ScriptFrames::text(const nlohmann::json& frame, const char* key) {
  if (!frame.is_object()) return {};
  const auto it = frame.find(key);
  return it != frame.end() && it->is_string() ? it->get<std::string>() : std::string();
}

bool ScriptFrames::flag(const nlohmann::json& frame, const char* key) {
  if (!frame.is_object()) return false;
  const auto it = frame.find(key);
  return it != frame.end() && it->is_boolean() && it->get<bool>();
}

bool ScriptFrames::write(int fd, const nlohmann::json& message) {
  const std::string text = message.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  if (text.size() > kMaxFrameBytes) return false;
  const auto size = static_cast<uint32_t>(text.size());
  const char head[4] = {static_cast<char>(size >> 24), static_cast<char>(size >> 16), static_cast<char>(size >> 8),
                        static_cast<char>(size)};
  return writeAll(fd, head, sizeof head) && writeAll(fd, text.data(), text.size());
}

ScriptFrames::ReadEnd ScriptFrames::read(int fd, std::optional<Clock::duration> wait, nlohmann::json& message,
                                         Clock::duration* waited, std::string* problem) {
  const auto start = Clock::now();
  std::optional<Clock::time_point> deadline;
  if (wait) deadline = start + *wait;
  auto finish = [&](ReadEnd end, const char* why) {
    if (waited) *waited = Clock::now() - start;
    if (problem && why) *problem = why;
    return end;
  };
  unsigned char head[4];
  if (auto end = readAll(fd, reinterpret_cast<char*>(head), sizeof head, deadline); end != ReadEnd::kFrame)
    return finish(end, end == ReadEnd::kTimedOut ? "no frame in time" : "the peer is gone");
  const size_t size = (size_t{head[0]} << 24) | (size_t{head[1]} << 16) | (size_t{head[2]} << 8) | size_t{head[3]};
  if (size > kMaxFrameBytes) return finish(ReadEnd::kBroken, "a frame is larger than a frame may be");
  std::string text(size, '\0');
  if (auto end = readAll(fd, text.data(), size, deadline); end != ReadEnd::kFrame)
    return finish(end == ReadEnd::kClosed ? ReadEnd::kBroken : end, "a frame was cut short");
  BoundedJson::Options options;
  options.maxBytes = kMaxFrameBytes;
  std::string error;
  auto parsed = BoundedJson::parse(text, options, &error);
  if (!parsed || !parsed->is_object()) return finish(ReadEnd::kBroken, "a frame is no JSON object");
  message = std::move(*parsed);
  return finish(ReadEnd::kFrame, nullptr);
}

}  // namespace qf::platform::script
