#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/script/engine/ScriptFrames.h"

namespace qf::platform::script {

// One script host on the client's side: a process of the client's own
// (`qorfinity-script-host`, installed beside the launcher) that holds one
// heap. The host is the party a hostile page stands for: every wait on it
// ends at a deadline, writes included, and the client ends it whenever it
// oversteps; one host per heap, so a host ended takes no other heap with
// it. A host is started ahead (the spare), so that no page or count waits
// for a process to start; a host that closes or is ended is killed and
// reaped at once. The host confines itself before it reads anything and
// dies with the client. Main thread.
class ScriptHostProcess {
 public:
  using Clock = ScriptFrames::Clock;
  using Deadline = ScriptFrames::Deadline;

  static constexpr const char* kExecutableName = "qorfinity-script-host";

  enum class OpenEnd {
    kOpened,  // the heap is made; the host runs
    kNoHeap,  // the host could not make the heap (a cap too small for the engine)
    kNoHost,  // no host could be started, or none answered as a host does
  };
  struct Opened {
    std::unique_ptr<ScriptHostProcess> host;  // running only when kOpened
    OpenEnd end = OpenEnd::kNoHost;
    std::string why;  // for kNoHost: what went wrong, said once per cause in a Warning line
  };

  // Sends the first frame, which makes the host's heap, to the spare host
  // (or to one started now) and waits for the answer until `startWait` has
  // passed; the next spare is started meanwhile. A spare that went away
  // since it was started is replaced once. The host's frames hold values
  // of at most `textCap` bytes beside their texts: what its heap can write
  // of a value; and costing no more to build than the heap the request
  // makes ("memoryCap") could hold: each value costs that heap a slot at
  // the least, as it costs the client.
  static Opened open(const nlohmann::json& request, std::chrono::milliseconds startWait, size_t textCap);
  // Starts the spare ahead of the first page or count (the launcher does at
  // start-up); nothing when there is one.
  static void startSpare();
  // The executable hosts start from: beside the running program (where the
  // launcher is installed, its host is), unless the program named another;
  // none when it is not there.
  static std::optional<std::filesystem::path> executable();
  // A program that is not installed beside a host (a test's stand-in host)
  // names the one it runs, and the arguments it gets after the client's
  // name; none: beside the program again. The spare goes.
  static void useExecutable(std::optional<std::filesystem::path> path, std::vector<std::string> arguments = {});
  // Forgets which causes were told, so that each is told again once: for
  // tests, whose cases must not depend on what an earlier one made the
  // process say.
  static void forgetToldCauses();

  ~ScriptHostProcess();
  ScriptHostProcess(const ScriptHostProcess&) = delete;
  ScriptHostProcess& operator=(const ScriptHostProcess&) = delete;

  // Started and neither ended nor gone.
  bool running() const { return fd_ >= 0; }
  pid_t pid() const { return pid_; }
  // Writes a frame before the deadline (or as long as the allowance earns);
  // a host that is gone or reads nothing in time is ended. A frame too
  // large to send is not sent, and the host goes on.
  ScriptFrames::WriteEnd send(const nlohmann::json& message, Deadline deadline,
                              const std::optional<ScriptFrames::Allowance>& allowance = std::nullopt);
  // One frame of the host's, waiting until the deadline (or as long as the
  // allowance earns); a frame that breaks the pair or a host that went away
  // ends it (a host only late is the caller's to end). `problem` says how a
  // read that got no frame ended.
  ScriptFrames::ReadEnd receive(Deadline deadline, nlohmann::json& message, std::string* problem = nullptr,
                                const std::optional<ScriptFrames::Allowance>& allowance = std::nullopt);
  // What the host sent that nobody asked for, or whether it went away;
  // nothing once it is ended.
  ScriptFrames::Unasked unasked() const;
  // Kills the host, whatever it is doing, and reaps it.
  void end();

 private:
  ScriptHostProcess(int fd, pid_t pid) : fd_(fd), pid_(pid) {}
  // A host started now, or the reason none could be.
  static std::unique_ptr<ScriptHostProcess> spawn(std::string& why);

  int fd_ = -1;
  pid_t pid_ = -1;
  size_t textCap_ = ScriptFrames::kMaxFrameBytes;
  size_t valueCost_ = SIZE_MAX;
};

}  // namespace qf::platform::script
