#pragma once

#include <chrono>
#include <cstddef>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

namespace qf::platform::script {

// The messages between the client and its script host on their socket: a
// four-byte length (most significant byte first), then that many bytes of
// JSON. Either side reads the other's frames as outside input: bounded in
// size and depth, and a frame that is no JSON object breaks the pair.
class ScriptFrames {
 public:
  // A page's script or value may be a few mebibytes of text; JSON escapes
  // can grow it several times over.
  static constexpr size_t kMaxFrameBytes = size_t{64} << 20;

  enum class ReadEnd { kFrame, kClosed, kTimedOut, kBroken };

  // Writes the whole frame; false when the peer is gone or the frame is
  // larger than a frame may be.
  static bool write(int fd, const nlohmann::json& message);
  // Reads one frame into `message`. `wait` bounds the whole read (none: it
  // waits as long as it takes); `waited` gets the time it spent.
  // A frame's field as the other side may have sent anything: the text or
  // "" when it is no text, the flag or false when it is no boolean.
  static std::string text(const nlohmann::json& frame, const char* key);
  static bool flag(const nlohmann::json& frame, const char* key);

  static ReadEnd read(int fd, std::optional<std::chrono::steady_clock::duration> wait, nlohmann::json& message,
                      std::chrono::steady_clock::duration* waited = nullptr, std::string* problem = nullptr);
};

}  // namespace qf::platform::script
