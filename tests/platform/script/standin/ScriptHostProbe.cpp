// A script host of the tests' own that confines itself as the real one does
// and then tries, for each run, what the run's script names, and the small
// client that drives it, so whatever a try would do to its client (stop it
// by tracing it) happens to a child of the test, not to the test:
//   client         with a terminal on its standard error where the machine
//                  gives one, opens a page in a probe host per act named on
//                  its standard input (a line each) and prints
//                  "<act>\t<what became of it>" for each: "refused: <why>",
//                  "done: <what it got>" or "ended: <the client's error>";
//                  first "client's descriptor 2\t<identity>"
//   busy           opens a page in the real host beside it and prints
//                  "host <pid>" once the host is busy in a run that never
//                  ends
//   --client=<pid> host   the probe host
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/ptrace.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>

#include "platform/script/PageContext.h"
#include "platform/script/ScriptHostProcess.h"
#include "platform/script/engine/ScriptFrames.h"
#include "platform/script/engine/ScriptHostServer.h"

namespace {

using namespace std::chrono_literals;
using nlohmann::json;
using qf::platform::script::PageContext;
using qf::platform::script::PageLimits;
using qf::platform::script::ScriptFrames;

constexpr int kSocket = 3;

std::string identity(int fd) {
  struct stat seen {};
  if (::fstat(fd, &seen) != 0) return std::string("none: ") + std::strerror(errno);
  return std::to_string(seen.st_dev) + ":" + std::to_string(seen.st_ino) + ":" + std::to_string(seen.st_rdev);
}

json resultFor(const json& id, const std::string& text) {
  return json{{"op", "result"}, {"id", id}, {"status", "ok"}, {"text", text}, {"value", text}, {"error", ""},
              {"heapMicros", 0}};
}

std::string outcome(long result, const std::string& got = "") {
  if (result >= 0) return "done: " + got;
  return std::string("refused: ") + std::strerror(errno);
}

// `self` names the probe, beside which the program it tries to start lies.
std::string attempt(const std::string& act, pid_t client, const std::string& self, const json& id) {
  char byte = 0;
  if (act == "open a file") return outcome(::open("/etc/hostname", O_RDONLY));
  if (act == "look up a path") {
    struct stat seen {};
    return outcome(::stat("/", &seen));
  }
  if (act == "look at descriptor 2") return "done: " + identity(STDERR_FILENO);
  if (act == "read descriptor 0") return outcome(::read(STDIN_FILENO, &byte, 1));
  if (act == "read descriptor 2") return outcome(::read(STDERR_FILENO, &byte, 1));
  if (act == "write descriptor 2") return outcome(::write(STDERR_FILENO, "probe\n", 6));
  if (act == "read the client's memory")
    return outcome(::open(("/proc/" + std::to_string(client) + "/mem").c_str(), O_RDONLY));
  if (act == "read the client's memory directly") {
    char into[8];
    const iovec local{into, sizeof into};
    const iovec remote{reinterpret_cast<void*>(0x400000), sizeof into};
    return outcome(::process_vm_readv(client, &local, 1, &remote, 1, 0));
  }
  if (act == "start a process") {
    const pid_t child = ::fork();
    if (child == 0) std::_Exit(0);
    return outcome(child);
  }
  if (act == "run a program") {
    const std::string program = self.substr(0, self.rfind('/') + 1) + "script_host_announce";
    const std::string run = id.dump();
    char* argv[] = {const_cast<char*>(program.c_str()), const_cast<char*>(run.c_str()), nullptr};
    return outcome(::execv(program.c_str(), argv));
  }
  if (act == "trace the client") return outcome(::ptrace(PTRACE_ATTACH, client, nullptr, nullptr));
  if (act == "reach the network") return outcome(::socket(AF_INET, SOCK_STREAM, 0));
  if (act == "signal the client") return outcome(::kill(client, 0));
  return "unknown act";
}

int host(pid_t client) {
  // Named before the filter, which allows no link to be read.
  char self[4096] = {};
  if (::readlink("/proc/self/exe", self, sizeof self - 1) <= 0) return 2;
  std::string why;
  if (!qf::platform::script::ScriptHostServer::prepareProcess(kSocket, client, &why)) return 1;
  json frame;
  if (ScriptFrames::read(kSocket, std::nullopt, frame) != ScriptFrames::ReadEnd::kFrame) return 0;
  const json opened{{"op", "opened"}, {"valid", true}};
  if (ScriptFrames::write(kSocket, opened) != ScriptFrames::WriteEnd::kWritten) return 0;
  for (;;) {
    if (ScriptFrames::read(kSocket, std::nullopt, frame) != ScriptFrames::ReadEnd::kFrame) return 0;
    const json id = frame.value("id", json());
    const std::string text = attempt(ScriptFrames::text(frame, "script"), client, self, id);
    if (ScriptFrames::write(kSocket, resultFor(id, text)) != ScriptFrames::WriteEnd::kWritten) return 0;
  }
}

// A person's terminal on standard error, as the launcher has when run from
// a shell; the descriptor stays as it was when this machine gives none.
void terminalOnStandardError() {
  const int master = ::posix_openpt(O_RDWR | O_NOCTTY);
  if (master < 0 || ::grantpt(master) != 0 || ::unlockpt(master) != 0) return;
  const char* name = ::ptsname(master);
  const int terminal = name ? ::open(name, O_RDWR | O_NOCTTY) : -1;
  if (terminal < 0) return;
  ::dup2(terminal, STDERR_FILENO);
  ::close(terminal);
  // The master stays open: a terminal with no master reads as hung up.
}

int client() {
  char self[4096] = {};
  if (::readlink("/proc/self/exe", self, sizeof self - 1) <= 0) return 2;
  terminalOnStandardError();
  std::cout << "client's descriptor 2\t" << identity(STDERR_FILENO) << std::endl;
  qf::platform::script::ScriptHostProcess::useExecutable(self, {"host"});
  // What the host may do is under test, not how fast it starts or answers.
  PageLimits limits;
  limits.timeLimit = 1min;
  limits.startWait = 1min;
  std::string act;
  while (std::getline(std::cin, act)) {
    PageContext page(limits);
    const auto result = page.run(act);
    std::cout << act << '\t' << (result.ok() ? result.text : "ended: " + result.error) << std::endl;
  }
  return 0;
}

// The processor time a process has spent, in clock ticks.
long long ticksOf(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  std::getline(stat, line);
  std::istringstream fields(line.substr(line.rfind(')') + 2));
  std::string field;
  long long ticks = 0;
  // The state is the first field after the name; user and system time the
  // 12th and 13th.
  for (int at = 1; at <= 13 && fields >> field; ++at)
    if (at >= 12) ticks += std::atoll(field.c_str());
  return ticks;
}

int busy() {
  PageLimits limits;
  limits.timeLimit = 10min;
  limits.startWait = 1min;
  PageContext page(limits);
  page.defineFunction("ready", [&](const json&) {
    // Told once the host is in its endless loop, not still waiting for this
    // answer (a host whose socket closes then would leave on its own): it
    // has spent a tenth of a second of its own since it asked.
    std::thread([host = page.hostProcess()] {
      const long long asked = ticksOf(host);
      const long long tick = ::sysconf(_SC_CLK_TCK);
      for (int look = 0; look < 60'000 && ticksOf(host) < asked + tick / 10 + 1; ++look) ::poll(nullptr, 0, 1);
      std::cout << "host " << host << std::endl;
    }).detach();
    return std::optional<json>();
  });
  page.run("ready(); for (;;) {}");
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string first = argc > 1 ? argv[1] : "";
  if (first == "client") return client();
  if (first == "busy") return busy();
  constexpr const char* kClient = "--client=";
  if (first.rfind(kClient, 0) != 0 || argc < 3 || std::string(argv[2]) != "host") return 2;
  return host(static_cast<pid_t>(std::strtol(first.c_str() + std::strlen(kClient), nullptr, 10)));
}
