#pragma once

#include <chrono>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace qf::platform::script {

// The messages between the client and its script host on their socket: a
// four-byte length (most significant byte first), then that many bytes of
// JSON. Either side reads the other's frames as outside input: bounded in
// size and depth, and a frame that is no JSON object breaks the pair.
// The client's waits are bounded both ways: its end of the socket does not
// block, and every read and write ends at a deadline.
class ScriptFrames {
 public:
  using Clock = std::chrono::steady_clock;
  // None: waits as long as it takes (the host's side, which the client ends).
  using Deadline = std::optional<Clock::time_point>;

  // A page's script or value may be a few mebibytes of text; JSON escapes
  // can grow it several times over.
  static constexpr size_t kMaxFrameBytes = size_t{64} << 20;

  // How long a new host may take to answer its first frame, when the
  // caller gives nothing (the deployment's "scriptHostStartMs"): a sanitizer
  // build's start on a loaded machine fits.
  static constexpr std::chrono::milliseconds kDefaultStartWait{5000};

  enum class ReadEnd { kFrame, kClosed, kTimedOut, kBroken };
  enum class WriteEnd { kWritten, kGone, kTimedOut, kTooLarge };

  // Once a frame's length has arrived, moving its bytes may take this long
  // past the deadline: the time a frame takes to cross grows with its size,
  // not with the run it answers.
  static Clock::duration transferAllowance(size_t bytes);

  // Writes the whole frame before the deadline.
  static WriteEnd write(int fd, const nlohmann::json& message, Deadline deadline = std::nullopt);
  // The same for a frame already written out as JSON text.
  static WriteEnd writeText(int fd, std::string_view text, Deadline deadline = std::nullopt);
  // Reads one frame into `message`; its length must arrive before the
  // deadline, its bytes before the deadline or within their allowance.
  static ReadEnd read(int fd, Deadline deadline, nlohmann::json& message, std::string* problem = nullptr);
  // Whether the peer has sent something (or closed) that nobody asked for.
  static bool pending(int fd);

  // A frame's field as the other side may have sent anything: the text or
  // "" when it is no text, the flag or false when it is no boolean, the
  // number or none when it is no whole number of its range.
  static std::string text(const nlohmann::json& frame, const char* key);
  static bool flag(const nlohmann::json& frame, const char* key);
  static std::optional<uint64_t> serial(const nlohmann::json& frame, const char* key);
};

}  // namespace qf::platform::script
