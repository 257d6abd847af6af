// qorfinity-sandbox: a local backend for the demo. It serves canned replies
// over TLS (a fresh self-signed certificate) and plain HTTP, and answers the
// collector's frames, all on 127.0.0.1 at free ports. Its replies' dates
// count from the time --clock gives (seconds since 1970), as the demo's
// client clock starts there; without it, from the system's time.

#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <cstdlib>
#include <ctime>
#include <iostream>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include <nlohmann/json.hpp>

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

  std::error_code ec;
  std::filesystem::create_directories(*state, ec);
  // It holds the backend's private key.
  std::filesystem::permissions(*state, std::filesystem::perms::owner_all, std::filesystem::perm_options::replace, ec);
  auto certificate = qf::testing::CertificateFactory::selfSigned();
  qf::testing::CertificateFactory::write(certificate, *state, "sandbox");

  SandboxWorld world(*state / "world.json");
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
