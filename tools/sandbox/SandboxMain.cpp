// qorfinity-sandbox: a local backend for the demo. It serves canned replies
// over TLS (a fresh self-signed certificate) and plain HTTP, and answers the
// collector's frames, all on 127.0.0.1 at free ports. Its replies' dates
// count from the time --clock gives (seconds since 1970), as the demo's
// client clock starts there; without it, from the system's time.

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <iostream>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include <nlohmann/json.hpp>

#include "platform/runtime/PrintableText.h"
#include "platform/runtime/StandardDescriptors.h"
#include "tests/support/net/CertificateFactory.h"
#include "tests/support/net/LoopbackServer.h"
#include "tests/support/net/TestCollector.h"
#include "tools/sandbox/SandboxRoutes.h"
#include "tools/sandbox/SandboxWorld.h"

namespace {

using qf::sandbox::SandboxRoutes;
using qf::sandbox::SandboxWorld;
using qf::testing::LoopbackServer;
using qf::testing::RecordedRequest;
using qf::testing::Reply;

constexpr char kUsage[] = "usage: qorfinity-sandbox --fixtures DIR --state DIR [--clock SECONDS]";

std::mutex gLogMutex;

// The client writes to the same terminal: each line goes out in one write,
// which a pipe or terminal never splits by another process's output.
void log(const std::string& line) {
  const std::string whole = line + "\n";
  std::lock_guard lock(gLogMutex);
  for (size_t done = 0; done < whole.size();) {
    const ssize_t n = ::write(STDERR_FILENO, whole.data() + done, whole.size() - done);
    if (n <= 0) break;
    done += static_cast<size_t>(n);
  }
}

// A whole number of seconds since 1970, at most eleven digits.
std::optional<std::time_t> clockOf(const std::string& text) {
  if (text.empty() || text.size() > 11 || text.find_first_not_of("0123456789") != std::string::npos) {
    return std::nullopt;
  }
  return static_cast<std::time_t>(std::stoll(text));
}

// The state folder, made if missing and opened once without following a
// link; every file of the sandbox's is written through it, so a link put at
// its name, or the folder swapped for one after it was opened, leads no
// write elsewhere. It holds the backend's private key: the owner's alone.
std::optional<int> openStateFolder(const std::filesystem::path& state, std::string* error) {
  std::filesystem::path folder = state.lexically_normal();
  // A trailing slash would have a link at the last name followed.
  while (!folder.has_filename() && folder.has_relative_path()) folder = folder.parent_path();
  const std::string named = qf::platform::printableText(folder.string(), 4096);
  std::error_code ec;
  if (folder.has_parent_path()) std::filesystem::create_directories(folder.parent_path(), ec);
  if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
    *error = "cannot make the state folder " + named + ": " + std::strerror(errno);
    return std::nullopt;
  }
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) {
    const int why = errno;
    *error = why == ELOOP || why == ENOTDIR
                 ? "the state folder " + named +
                       " is a link or not a folder; it holds the backend's private key, so it must be a folder "
                       "of its own. Nothing was written"
                 : "cannot open the state folder " + named + ": " + std::strerror(why);
    return std::nullopt;
  }
  if (::fchmod(fd, 0700) != 0) {
    *error = "cannot make the state folder " + named + " its owner's alone: " + std::strerror(errno);
    ::close(fd);
    return std::nullopt;
  }
  return fd;
}

LoopbackServer::Handler handlerFor(const SandboxRoutes& routes, SandboxWorld& world, const std::string& baseUrl,
                                   std::optional<std::time_t> clock) {
  return [&routes, &world, baseUrl, clock](const RecordedRequest& request) {
    log(request.method + " " + routes.loggablePath(request.path));
    const auto* route = routes.find(request.method, request.path, world.facts());
    if (!route) {
      log("no fixture: " + request.method + " " + routes.loggablePath(request.path));
      return Reply::text("no fixture", "text/plain", 404);
    }
    world.answered(*route, request.params);
    const std::time_t now = clock ? *clock : std::time(nullptr);
    Reply reply = Reply::text(
        route->expandsBody() ? SandboxRoutes::expand(route->body, baseUrl, now, world.values()) : route->body,
        route->contentType, route->status);
    for (const auto& [name, value] : route->headers) {
      reply.headers.emplace_back(name, SandboxRoutes::expand(value, baseUrl, now));
    }
    return reply;
  };
}

}  // namespace

int main(int argc, char** argv) {
  // Before anything is opened, so that the ready line never lands in a file
  // of the sandbox's own.
  qf::platform::keepStandardDescriptorsTaken();
  std::optional<std::filesystem::path> fixtures, state;
  std::optional<std::time_t> clock;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if ((arg == "--fixtures" || arg == "--state") && i + 1 < argc) {
      (arg == "--fixtures" ? fixtures : state) = argv[++i];
    } else if (arg == "--clock" && i + 1 < argc && (clock = clockOf(argv[i + 1]))) {
      ++i;
    } else {
      std::cerr << kUsage << "\n";
      return 2;
    }
  }
  if (!fixtures || !state) {
    std::cerr << kUsage << "\n";
    return 2;
  }
  std::string error;
  auto routes = SandboxRoutes::load(*fixtures, &error);
  if (!routes) {
    std::cerr << "qorfinity-sandbox: " << error << "\n";
    return 1;
  }

  // SIGTERM is taken by a waiting thread, never in signal context. One
  // ignored as the sandbox started (the demo's `nohup`, a background start)
  // stays ignored: a blocked signal would be kept for the waiter all the same.
  sigset_t signals;
  sigemptyset(&signals);
  for (const int signo : {SIGTERM, SIGINT}) {
    struct sigaction now {};
    if (::sigaction(signo, nullptr, &now) != 0 || now.sa_handler != SIG_IGN) sigaddset(&signals, signo);
  }
  sigaddset(&signals, SIGUSR1);
  pthread_sigmask(SIG_BLOCK, &signals, nullptr);

  const auto stateFolder = openStateFolder(*state, &error);
  if (!stateFolder) {
    std::cerr << "qorfinity-sandbox: " << error << "\n";
    return 1;
  }
  auto certificate = qf::testing::CertificateFactory::selfSigned();
  qf::testing::CertificateFactory::write(certificate, *stateFolder, *state, "sandbox");

  SandboxWorld world(*stateFolder, "world.json");
  auto tls = LoopbackServer::tls(certificate);
  auto http = LoopbackServer::http();
  tls->setDefault(handlerFor(*routes, world, tls->baseUrl(), clock));
  http->setDefault(handlerFor(*routes, world, tls->baseUrl(), clock));
  qf::tracker::testing::TestCollector collector;

  const nlohmann::json ready = {{"tls", tls->port()},
                                {"http", http->port()},
                                {"collector", collector.port()},
                                {"certificate", std::filesystem::absolute(certificate.derFile).string()},
                                {"pem", std::filesystem::absolute(certificate.certFile).string()}};
  std::cout << ready.dump() << std::endl;

  // Ends on SIGTERM or when standard input closes.
  std::thread stdinWatch([] {
    char buffer[256];
    while (::read(STDIN_FILENO, buffer, sizeof buffer) > 0) {
    }
    ::kill(::getpid(), SIGUSR1);
  });
  stdinWatch.detach();
  int received = 0;
  sigwait(&signals, &received);
  // A client may end with a connection still opening (a request sent as it
  // quit); a server's thread would wait out its read time-out on it, 5 s,
  // before the servers could be torn down. Nothing is left to write.
  std::cout.flush();
  std::_Exit(0);
}
