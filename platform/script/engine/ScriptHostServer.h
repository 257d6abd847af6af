#pragma once

#include <sys/types.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/script/engine/PageHeap.h"
#include "platform/script/engine/RuleHeap.h"

namespace qf::platform::script {

// The script host's side of its socket: one heap, a page's or a count of
// coupon rules', made from the first frame and driven by the client's
// frames until the client closes the socket. Each request names itself and
// its answer names the same request. A host function of a page is the
// client's: the call crosses as a frame and the run waits here for the
// answer, serving the client's nested runs meanwhile; a call the client
// answers later (a panel up for the user) spends none of the run's time.
class ScriptHostServer {
 public:
  explicit ScriptHostServer(int fd);
  // Serves until the client is gone; the process's exit code.
  int serve();
  // What the host process does before it reads anything: dies with the
  // client (the process `client`, which started it), keeps no descriptor of
  // the client's but its socket (its standard error is /dev/null), bounds
  // its own memory where the build allows and confines itself
  // (HostConfinement). False when its client is gone (why empty: nobody is
  // left to tell) or, with why, when the confinement failed: it must then
  // serve nothing, and its standard error is still the client's to say so.
  static bool prepareProcess(int fd, pid_t client, std::string* why);

 private:
  bool open(const nlohmann::json& request);
  void handle(const nlohmann::json& request);
  bool define(const nlohmann::json& request);
  std::optional<nlohmann::json> call(int index, const nlohmann::json& arguments, bool async);
  void runFrame(const nlohmann::json& request);
  void send(const nlohmann::json& frame);
  // The client is gone: nothing is left to serve.
  [[noreturn]] void leave();

  int fd_;
  std::unique_ptr<PageHeap> page_;
  std::unique_ptr<RuleHeap> rules_;
  // The host's own calls to the client, numbered so each answer names its
  // call, and the page run under way (whose ending the client is told).
  uint64_t calls_ = 0;
  nlohmann::json run_;
};

}  // namespace qf::platform::script
