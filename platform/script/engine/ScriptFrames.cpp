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

using Clock = ScriptFrames::Clock;

// How long a poll may wait before the deadline; -1: no deadline. Rounded
// up, so a wait never ends a little before its deadline.
int pollTimeout(ScriptFrames::Deadline deadline) {
  if (!deadline) return -1;
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(*deadline - Clock::now());
  if (left.count() < 0) return 0;
  return static_cast<int>(std::min<int64_t>(left.count() + 1, INT32_MAX));
}

bool passed(ScriptFrames::Deadline deadline) { return deadline && Clock::now() >= *deadline; }

ScriptFrames::WriteEnd writeAll(int fd, const char* data, size_t size, ScriptFrames::Deadline deadline) {
  while (size > 0) {
    const ssize_t n = ::send(fd, data, size, MSG_NOSIGNAL | MSG_DONTWAIT);
    if (n > 0) {
      data += n;
      size -= static_cast<size_t>(n);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK)) return ScriptFrames::WriteEnd::kGone;
    // The peer reads no more for now: wait for room, within the deadline.
    if (passed(deadline)) return ScriptFrames::WriteEnd::kTimedOut;
    pollfd room{fd, POLLOUT, 0};
    const int polled = ::poll(&room, 1, pollTimeout(deadline));
    if (polled < 0 && errno != EINTR) return ScriptFrames::WriteEnd::kGone;
    if (polled > 0 && (room.revents & (POLLERR | POLLHUP | POLLNVAL))) return ScriptFrames::WriteEnd::kGone;
  }
  return ScriptFrames::WriteEnd::kWritten;
}

// Reads exactly `size` bytes before `deadline`. Data already there is read
// even once the deadline passed.
ScriptFrames::ReadEnd readAll(int fd, char* data, size_t size, ScriptFrames::Deadline deadline) {
  while (size > 0) {
    const ssize_t n = ::recv(fd, data, size, MSG_DONTWAIT);
    if (n > 0) {
      data += n;
      size -= static_cast<size_t>(n);
      continue;
    }
    if (n == 0) return ScriptFrames::ReadEnd::kClosed;
    if (errno == EINTR) continue;
    if (errno != EAGAIN && errno != EWOULDBLOCK) return ScriptFrames::ReadEnd::kBroken;
    if (passed(deadline)) return ScriptFrames::ReadEnd::kTimedOut;
    pollfd ready{fd, POLLIN, 0};
    const int polled = ::poll(&ready, 1, pollTimeout(deadline));
    if (polled < 0 && errno != EINTR) return ScriptFrames::ReadEnd::kBroken;
  }
  return ScriptFrames::ReadEnd::kFrame;
}

}  // namespace

Clock::duration ScriptFrames::transferAllowance(size_t bytes) {
  // A quarter of a second, and a second for every 16 MiB: far more than an
  // optimised build needs to write, move and read a frame, far less than a
  // page's patience. An unoptimised build (a developer's, the sanitizers')
  // reads and writes JSON several times slower.
  constexpr auto kBase = std::chrono::milliseconds(250);
#ifdef __OPTIMIZE__
  constexpr size_t kBytesPerSecond = size_t{16} << 20;
#else
  constexpr size_t kBytesPerSecond = size_t{1} << 20;
#endif
  return kBase + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(
                     static_cast<double>(bytes) / static_cast<double>(kBytesPerSecond)));
}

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

std::optional<uint64_t> ScriptFrames::serial(const nlohmann::json& frame, const char* key) {
  if (!frame.is_object()) return std::nullopt;
  const auto it = frame.find(key);
  if (it == frame.end() || !it->is_number_unsigned()) return std::nullopt;
  return it->get<uint64_t>();
}

ScriptFrames::WriteEnd ScriptFrames::write(int fd, const nlohmann::json& message, Deadline deadline) {
  return writeText(fd, message.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace), deadline);
}

ScriptFrames::WriteEnd ScriptFrames::writeText(int fd, std::string_view text, Deadline deadline) {
  if (text.size() > kMaxFrameBytes) return WriteEnd::kTooLarge;
  const auto size = static_cast<uint32_t>(text.size());
  const char head[4] = {static_cast<char>(size >> 24), static_cast<char>(size >> 16), static_cast<char>(size >> 8),
                        static_cast<char>(size)};
  // The body may take its allowance past the deadline, as the reader gives it.
  Deadline bodyDeadline = deadline;
  if (deadline) bodyDeadline = std::max(*deadline, Clock::now() + transferAllowance(text.size()));
  if (auto end = writeAll(fd, head, sizeof head, deadline); end != WriteEnd::kWritten) return end;
  return writeAll(fd, text.data(), text.size(), bodyDeadline);
}

bool ScriptFrames::pending(int fd) {
  pollfd ready{fd, POLLIN, 0};
  return ::poll(&ready, 1, 0) > 0;
}

ScriptFrames::ReadEnd ScriptFrames::read(int fd, Deadline deadline, nlohmann::json& message, std::string* problem) {
  auto finish = [&](ReadEnd end, const char* why) {
    if (problem && why) *problem = why;
    return end;
  };
  unsigned char head[4];
  if (auto end = readAll(fd, reinterpret_cast<char*>(head), sizeof head, deadline); end != ReadEnd::kFrame)
    return finish(end, end == ReadEnd::kTimedOut ? "no frame in time" : "the peer is gone");
  const size_t size = (size_t{head[0]} << 24) | (size_t{head[1]} << 16) | (size_t{head[2]} << 8) | size_t{head[3]};
  if (size > kMaxFrameBytes) return finish(ReadEnd::kBroken, "a frame is larger than a frame may be");
  Deadline bodyDeadline = deadline;
  if (deadline) bodyDeadline = std::max(*deadline, Clock::now() + transferAllowance(size));
  std::string text(size, '\0');
  if (auto end = readAll(fd, text.data(), size, bodyDeadline); end != ReadEnd::kFrame)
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
