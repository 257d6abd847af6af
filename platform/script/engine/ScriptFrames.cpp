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

std::function<Clock::time_point()>& clockInUse() {
  static std::function<Clock::time_point()> clock;
  return clock;
}

// How long a poll may wait before the deadline; -1: no deadline. Rounded
// up, so a wait never ends a little before its deadline.
int pollTimeout(ScriptFrames::Deadline deadline) {
  if (!deadline) return -1;
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(*deadline - ScriptFrames::now());
  if (left.count() < 0) return 0;
  return static_cast<int>(std::min<int64_t>(left.count() + 1, INT32_MAX));
}

bool passed(ScriptFrames::Deadline deadline) { return deadline && ScriptFrames::now() >= *deadline; }

// How long `bytes` may take to cross at the least pace.
Clock::duration transferTime(size_t bytes) {
  return std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(
      static_cast<double>(bytes) / static_cast<double>(ScriptFrames::kLeastBytesPerSecond)));
}

// When the bytes a read or a write waits on must have crossed: by the
// deadline, or, with an allowance, for as long as the bytes that crossed
// have earned.
class Due {
 public:
  Due(ScriptFrames::Deadline deadline, const std::optional<ScriptFrames::Allowance>& allowance)
      : deadline_(deadline), allowance_(allowance) {
    if (allowance_) last_ = allowance_->from;
  }

  void arrived(size_t bytes) {
    total_ += bytes;
    if (allowance_) last_ = ScriptFrames::now();
  }
  ScriptFrames::Deadline at() const {
    if (!deadline_ || !allowance_) return deadline_;
    return std::max(*deadline_, std::min(last_ + allowance_->pause, earned()));
  }
  // Whether what ends the wait is the pace or the ceiling, not a pause
  // between the bytes.
  bool tooSlow() const { return allowance_ && earned() < last_ + allowance_->pause; }
  // Whether the crossing is past its ceiling, bytes waiting or not.
  bool pastCeiling() const { return deadline_ && allowance_ && passed(std::max(*deadline_, ceiling())); }
  // When the frame must have been read whatever came: the deadline, or the
  // crossing's ceiling.
  ScriptFrames::Deadline last() const {
    if (!deadline_ || !allowance_) return deadline_;
    return std::max(*deadline_, ceiling());
  }

 private:
  Clock::time_point ceiling() const { return allowance_->from + allowance_->ceiling; }
  Clock::time_point earned() const {
    return std::min(allowance_->from + allowance_->pause + transferTime(total_), ceiling());
  }

  ScriptFrames::Deadline deadline_;
  std::optional<ScriptFrames::Allowance> allowance_;
  Clock::time_point last_{};
  size_t total_ = 0;
};

// Reads exactly `size` bytes into `into`, which grows as they come (by
// no more than it holds, so a claimed length costs nothing until its bytes
// are here). Bytes already waiting are read even once the time is up; a
// wait for more is not. Past the crossing's ceiling no more are read,
// waiting or not: a client that falls behind a fast host (a busy machine)
// would otherwise read on for as long as the host writes.
ScriptFrames::ReadEnd readAll(int fd, std::string& into, size_t size, Due& due) {
  constexpr size_t kChunk = size_t{64} << 10;
  into.clear();
  size_t got = 0;
  while (got < size) {
    if (got == into.size()) into.resize(got + std::min(size - got, std::max(kChunk, got)));
    const ssize_t n = ::recv(fd, into.data() + got, into.size() - got, MSG_DONTWAIT);
    if (n > 0) {
      got += static_cast<size_t>(n);
      due.arrived(static_cast<size_t>(n));
      if (got < size && due.pastCeiling()) return ScriptFrames::ReadEnd::kTimedOut;
      continue;
    }
    if (n == 0) return ScriptFrames::ReadEnd::kClosed;
    if (errno == EINTR) continue;
    if (errno != EAGAIN && errno != EWOULDBLOCK) return ScriptFrames::ReadEnd::kBroken;
    if (passed(due.at())) return ScriptFrames::ReadEnd::kTimedOut;
    pollfd ready{fd, POLLIN, 0};
    const int polled = ::poll(&ready, 1, pollTimeout(due.at()));
    if (polled < 0 && errno != EINTR) return ScriptFrames::ReadEnd::kBroken;
  }
  return ScriptFrames::ReadEnd::kFrame;
}

// Writes exactly `size` bytes while the reader takes them in time.
ScriptFrames::WriteEnd writeAll(int fd, const char* data, size_t size, Due& due) {
  while (size > 0) {
    const ssize_t n = ::send(fd, data, size, MSG_NOSIGNAL | MSG_DONTWAIT);
    if (n > 0) {
      data += n;
      size -= static_cast<size_t>(n);
      due.arrived(static_cast<size_t>(n));
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK)) return ScriptFrames::WriteEnd::kGone;
    // The peer reads no more for now: wait for room, in time.
    if (passed(due.at())) return ScriptFrames::WriteEnd::kTimedOut;
    pollfd room{fd, POLLOUT, 0};
    const int polled = ::poll(&room, 1, pollTimeout(due.at()));
    if (polled < 0 && errno != EINTR) return ScriptFrames::WriteEnd::kGone;
    if (polled > 0 && (room.revents & (POLLERR | POLLHUP | POLLNVAL))) return ScriptFrames::WriteEnd::kGone;
  }
  return ScriptFrames::WriteEnd::kWritten;
}

}  // namespace

void ScriptFrames::useClock(std::function<Clock::time_point()> clock) { clockInUse() = std::move(clock); }

ScriptFrames::Clock::time_point ScriptFrames::now() {
  const auto& clock = clockInUse();
  return clock ? clock() : Clock::now();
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

ScriptFrames::WriteEnd ScriptFrames::write(int fd, const nlohmann::json& message, Deadline deadline,
                                           const std::optional<Allowance>& allowance) {
  return writeText(fd, message.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace), deadline, allowance);
}

ScriptFrames::WriteEnd ScriptFrames::writeText(int fd, std::string_view text, Deadline deadline,
                                               const std::optional<Allowance>& allowance) {
  if (text.size() > kMaxFrameBytes) return WriteEnd::kTooLarge;
  const auto size = static_cast<uint32_t>(text.size());
  const char head[4] = {static_cast<char>(size >> 24), static_cast<char>(size >> 16), static_cast<char>(size >> 8),
                        static_cast<char>(size)};
  Due due(deadline, allowance);
  if (auto end = writeAll(fd, head, sizeof head, due); end != WriteEnd::kWritten) return end;
  return writeAll(fd, text.data(), text.size(), due);
}

ScriptFrames::Unasked ScriptFrames::pending(int fd) {
  pollfd ready{fd, POLLIN, 0};
  if (::poll(&ready, 1, 0) <= 0) return Unasked::kNothing;
  // Bytes left before the peer's end are bytes sent all the same.
  char byte;
  for (;;) {
    const ssize_t n = ::recv(fd, &byte, 1, MSG_PEEK | MSG_DONTWAIT);
    if (n > 0) return Unasked::kBytes;
    if (n == 0) return Unasked::kGone;
    if (errno == EINTR) continue;
    return errno == EAGAIN || errno == EWOULDBLOCK ? Unasked::kNothing : Unasked::kGone;
  }
}

ScriptFrames::ReadEnd ScriptFrames::read(int fd, Deadline deadline, nlohmann::json& message, std::string* problem,
                                         const std::optional<Allowance>& allowance, size_t valueBytes,
                                         size_t valueCost) {
  auto finish = [&](ReadEnd end, std::string why) {
    if (problem) *problem = std::move(why);
    return end;
  };
  // A peer that always has its next frame waiting must not hold the reader
  // past its time: the time is looked at before each frame.
  Due due(deadline, allowance);
  if (passed(due.at())) return finish(ReadEnd::kTimedOut, "no frame in time");
  std::string bytes;
  if (auto end = readAll(fd, bytes, 4, due); end != ReadEnd::kFrame)
    return finish(end, end == ReadEnd::kTimedOut ? "no frame in time" : "the peer is gone");
  const auto* head = reinterpret_cast<const unsigned char*>(bytes.data());
  const size_t size = (size_t{head[0]} << 24) | (size_t{head[1]} << 16) | (size_t{head[2]} << 8) | size_t{head[3]};
  if (size > kMaxFrameBytes) return finish(ReadEnd::kBroken, "a frame is larger than a frame may be");
  if (auto end = readAll(fd, bytes, size, due); end != ReadEnd::kFrame) {
    if (end == ReadEnd::kTimedOut && due.tooSlow())
      return finish(ReadEnd::kTooLarge, "a frame's bytes came too slowly to cross in time");
    if (end == ReadEnd::kTimedOut) return finish(end, "a frame's bytes stopped coming in time");
    return finish(ReadEnd::kBroken, "a frame was cut short");
  }
  // Many small values cost many times their bytes: they are bounded by
  // what the reader expects before any is built. Building them is bounded
  // by the frame's time too, which an unoptimised build on a busy machine
  // spends many times faster than the bytes come.
  const Deadline last = due.last();
  auto late = [&] {
    return allowance ? finish(ReadEnd::kTooLarge, "a frame's values could not be read within the crossing's ceiling")
                     : finish(ReadEnd::kTimedOut, "a frame could not be read in time");
  };
  BoundedJson::ScanBounds bounds;
  bounds.values = kMaxFrameValues;
  bounds.bytesBesideTopTexts = valueBytes + kFieldBytes;
  // A text no longer than the values' bound, as JSON at its worst.
  bounds.topTextBytes = kWorstEscape * valueBytes + kFieldBytes;
  bounds.cost = valueCost == SIZE_MAX ? SIZE_MAX : valueCost + kFieldCost;
  bounds.deadline = last;
  bounds.clock = clockInUse();
  switch (BoundedJson::exceeds(bytes, bounds)) {
    case BoundedJson::Excess::kValues:
      return finish(ReadEnd::kBroken, "a frame holds more than " + std::to_string(kMaxFrameValues) + " values");
    case BoundedJson::Excess::kBytes:
      return finish(ReadEnd::kTooLarge,
                    "a frame's values are longer than " + std::to_string(valueBytes) + " bytes beside its texts");
    case BoundedJson::Excess::kTopText:
      return finish(ReadEnd::kTooLarge,
                    "a frame's text is longer than one of " + std::to_string(valueBytes) + " bytes is written");
    case BoundedJson::Excess::kCost:
      return finish(ReadEnd::kTooLarge,
                    "a frame's values would cost more than " + std::to_string(valueCost) + " bytes to build");
    case BoundedJson::Excess::kLate:
      return late();
    case BoundedJson::Excess::kNone:
      break;
  }
  BoundedJson::Options options;
  options.maxBytes = kMaxFrameBytes;
  options.deadline = last;
  options.clock = clockInUse();
  std::string error;
  // A frame read is handed on within its time, so that what answers it
  // starts within its time: one whose parse ends past it is refused too.
  auto parsed = BoundedJson::parse(bytes, options, &error);
  if (!parsed && error == BoundedJson::kLate) return late();
  if (!parsed) return finish(ReadEnd::kBroken, "a frame " + error);
  if (!parsed->is_object()) return finish(ReadEnd::kBroken, "a frame is no JSON object");
  message = std::move(*parsed);
  return finish(ReadEnd::kFrame, std::string());
}

}  // namespace qf::platform::script
