#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace qf::platform::script {

// The messages between the client and its script host on their socket: a
// four-byte length (most significant byte first), then that many bytes of
// JSON. Either side reads the other's frames as outside input: bounded in
// size, depth and number of values, and a frame that is no JSON object
// breaks the pair.
// The client's waits are bounded both ways: its end of the socket does not
// block, and every read and write ends at a deadline.
class ScriptFrames {
 public:
  using Clock = std::chrono::steady_clock;
  // None: waits as long as it takes (the host's side, which the client ends).
  using Deadline = std::optional<Clock::time_point>;

  // What the largest value a page may return needs: its text and its value
  // each at most the 4 MiB text cap, the text written as JSON at its worst
  // (six bytes for a control character) and the value as the engine wrote
  // it, 28 MiB with the frame's own fields.
  static constexpr size_t kMaxFrameBytes = size_t{32} << 20;
  // The most bytes JSON writes a text's byte in (a control character).
  static constexpr size_t kWorstEscape = 6;
  // The most values a frame may hold: no more than a page's heap could
  // (each value takes a slot of 16 bytes there at the least, and the heap
  // has 16 MiB), and the frame's own fields a few more.
  static constexpr size_t kMaxFrameValues = (size_t{1} << 20) + 1024;

  // How long a new host may take to answer its first frame, when the
  // caller gives nothing (the deployment's "scriptHostStartMs"): a sanitizer
  // build's start on a loaded machine fits.
  static constexpr std::chrono::milliseconds kDefaultStartWait{5000};

  // kTooLarge: the frame could not cross, its values past the reader's
  // bound or its bytes too slow to come within the crossing's ceiling.
  enum class ReadEnd { kFrame, kClosed, kTimedOut, kBroken, kTooLarge };
  enum class WriteEnd { kWritten, kGone, kTimedOut, kTooLarge };

  // The pace a frame's bytes keep at the least past the deadline, and the
  // longest they may take whatever their pace. From the end of its script
  // to its last byte, an honest host's largest value (26 MiB, its text's
  // escapes written out first) kept 14-18 MiB/s optimised and 6.5-8.7 MiB/s
  // in the sanitizer build on an 8-core machine loaded to 10-15, so it
  // crosses within the ceiling there; held to 15 % of a core it kept
  // 2.8 MiB/s optimised and fails at the ceiling, as too large to return.
  // The least pace is about half of what a value of a few MiB kept held
  // so (6-10 MiB/s optimised; in the sanitizer build one of 3 MiB fell
  // below 3 MiB/s once in eight runs), so such a value crosses on a
  // machine several times slower. An
  // unoptimised build (a developer's, the sanitizers') writes and reads
  // JSON many times slower.
#ifdef __OPTIMIZE__
  static constexpr size_t kLeastBytesPerSecond = size_t{3} << 20;
  static constexpr std::chrono::milliseconds kCrossingCeiling{3000};
#else
  static constexpr size_t kLeastBytesPerSecond = size_t{1} << 20;
  static constexpr std::chrono::milliseconds kCrossingCeiling{10000};
#endif

  // Room for a frame's own fields beside its value (keys, numbers, short
  // names), when a reader bounds the value: in bytes, and in what building
  // them costs.
  static constexpr size_t kFieldBytes = 1024;
  static constexpr size_t kFieldCost = size_t{64} << 10;

  // Time a frame past its deadline earns by its bytes as they cross (read
  // or taken by the reader), never by a length or size its sender claims:
  // the bytes must keep coming, each within `pause` of the last (the first
  // within `pause` of `from`), and all of them at the least pace counted
  // from `from` plus one pause, and none later than `ceiling` after `from`
  // (the crossing's ceiling, unless a caller that must see what else ends a
  // frame sets it far away).
  struct Allowance {
    Clock::time_point from;
    Clock::duration pause;
    Clock::duration ceiling = kCrossingCeiling;
  };

  // The clock every wait, allowance, scan and parse of a frame reads; empty:
  // the steady clock. Tests give one that moves at each look, so that what
  // decides a case about a frame's time is how far the reader got.
  static void useClock(std::function<Clock::time_point()> clock);
  static Clock::time_point now();

  // Writes the whole frame before the deadline, or past it while the
  // reader takes its bytes as the allowance asks.
  static WriteEnd write(int fd, const nlohmann::json& message, Deadline deadline = std::nullopt,
                        const std::optional<Allowance>& allowance = std::nullopt);
  // The same for a frame already written out as JSON text.
  static WriteEnd writeText(int fd, std::string_view text, Deadline deadline = std::nullopt,
                            const std::optional<Allowance>& allowance = std::nullopt);
  // Reads one frame into `message`: the deadline is looked at before the
  // frame, whatever is waiting, and its bytes must all come before it or
  // within the allowance they earn (those too slow for its pace or its
  // ceiling end as kTooLarge). Memory is taken as the bytes come; a frame
  // over the cap in bytes, depth or values breaks the pair, one whose
  // values beside its top-level texts are longer than `valueBytes` or
  // would cost more than `valueCost` to build (each with the fields' room),
  // or one of whose top-level texts is longer than a text of `valueBytes`
  // is written, is kTooLarge, each before anything is built, and `problem`
  // says how a read that got no frame ended. The frame is read by the
  // time its bytes had (the deadline, or with an allowance the crossing's
  // ceiling): one not read by then ends as kTimedOut, or with an allowance
  // as kTooLarge.
  static ReadEnd read(int fd, Deadline deadline, nlohmann::json& message, std::string* problem = nullptr,
                      const std::optional<Allowance>& allowance = std::nullopt, size_t valueBytes = kMaxFrameBytes,
                      size_t valueCost = SIZE_MAX);
  // What the peer sent that nobody asked for: nothing, bytes, or its end
  // (it went away).
  enum class Unasked { kNothing, kBytes, kGone };
  static Unasked pending(int fd);

  // A frame's field as the other side may have sent anything: the text or
  // "" when it is no text, the flag or false when it is no boolean, the
  // number or none when it is no whole number of its range.
  static std::string text(const nlohmann::json& frame, const char* key);
  static bool flag(const nlohmann::json& frame, const char* key);
  static std::optional<uint64_t> serial(const nlohmann::json& frame, const char* key);
};

}  // namespace qf::platform::script
