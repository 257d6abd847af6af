#pragma once

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/script/engine/ScriptFrames.h"

namespace qf::platform::script {

// One script host on the client's side: a process of the client's own
// (`qorfinity-script-host`, installed beside the launcher) that holds one
// heap, started on demand. Whatever the engine does inside one step, the
// client waits for the host no longer than it chooses and then ends it;
// one host per heap, so a host ended takes no other heap with it. The host
// goes when its owner closes the socket, and dies with the client.
class ScriptHostProcess {
 public:
  static constexpr const char* kExecutableName = "qorfinity-script-host";
  // A host that starts at all answers its first frame within this, even a
  // sanitizer build's on a loaded machine; it bounds only a host that never
  // came up.
  static constexpr std::chrono::seconds kStartWait{30};

  // Starts a host; not running when none could be started (said once per
  // process in a Warning line).
  ScriptHostProcess();
  ~ScriptHostProcess();
  ScriptHostProcess(const ScriptHostProcess&) = delete;
  ScriptHostProcess& operator=(const ScriptHostProcess&) = delete;

  // Started and neither ended nor gone.
  bool running() const { return fd_ >= 0; }
  pid_t pid() const { return pid_; }
  // Sends the first frame, which makes the host's heap, and waits for its
  // answer; false (the host then ended) when no heap could be made.
  bool open(const nlohmann::json& request);
  // False when the host is gone (it is then ended).
  bool send(const nlohmann::json& message);
  // One frame of the host's, waiting at most `wait`; a frame that breaks
  // the pair or a host that went away ends it. `waited` gets the time spent.
  ScriptFrames::ReadEnd receive(std::chrono::steady_clock::duration wait, nlohmann::json& message,
                                std::chrono::steady_clock::duration* waited = nullptr);
  // Kills the host (whatever it is doing) and waits for it to be gone.
  void end();

  // The host executable: beside the running program, else where this build
  // put it; none when neither is there.
  static std::optional<std::filesystem::path> executable();

 private:
  void closeSocket();

  int fd_ = -1;
  pid_t pid_ = -1;
};

}  // namespace qf::platform::script
