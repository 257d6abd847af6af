/*
 * Runs a scripted TCP server on loopback, on one background thread. The constructor binds a port
 * and starts serve(), which picks a step by the number of connections recorded so far and passes
 * the accepted socket to handle(), so clients are served strictly one after another. handle()
 * reads or ignores the frame, records an entry and ends the socket as the step says. mutex_ guards
 * the script, the records and the release flag; changed_ wakes both tests waiting for records and
 * a step waiting for release().
 */
#include "tests/support/net/TestCollector.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>

namespace qf::tracker::testing {
namespace {

// Reads until the frame announced by its header is complete or the client
// closes; records what came.
void readFrame(int fd, size_t chunk, std::string* got) {
  std::vector<char> buffer(chunk);
  for (;;) {
    if (got->size() >= 7) {
      // Bytes 3 to 6 hold the body length, high byte first: 00 00 01 02 is 258, so the frame is
      // complete at 265 bytes. The uint8_t casts keep a byte of 0x80 or more from sign-extending
      // over the others.
      uint32_t n = (uint32_t(uint8_t((*got)[3])) << 24) | (uint32_t(uint8_t((*got)[4])) << 16) |
                   (uint32_t(uint8_t((*got)[5])) << 8) | uint32_t(uint8_t((*got)[6]));
      if (got->size() >= 7 + size_t(n)) return;
    }
    ssize_t r = ::recv(fd, buffer.data(), buffer.size(), 0);
    if (r <= 0) return;
    got->append(buffer.data(), size_t(r));
  }
}

void waitForClose(int fd) {
  char buffer[256];
  while (::recv(fd, buffer, sizeof buffer, 0) > 0) {
  }
}

}  // namespace

TestCollector::TestCollector() : TestCollector(Options{}) {}

TestCollector::TestCollector(Options options) : options_(options) {
  int family = options_.ipv6 ? AF_INET6 : AF_INET;
  listenFd_ = ::socket(family, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (listenFd_ < 0) return;
  int one = 1;
  ::setsockopt(listenFd_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  // Set before listen, because accepted sockets inherit the listener's buffer size.
  if (options_.receiveBuffer > 0) {
    ::setsockopt(listenFd_, SOL_SOCKET, SO_RCVBUF, &options_.receiveBuffer, sizeof options_.receiveBuffer);
  }
  int rc;
  if (options_.ipv6) {
    sockaddr_in6 addr{};
    addr.sin6_family = AF_INET6;
    addr.sin6_addr = in6addr_loopback;
    rc = ::bind(listenFd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
  } else {
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    rc = ::bind(listenFd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
  }
  // On failure no thread starts and listenFd_ returns to -1, which listening() reports.
  if (rc != 0 || ::listen(listenFd_, 16) != 0 || ::pipe2(wakePipe_, O_CLOEXEC) != 0) {
    ::close(listenFd_);
    listenFd_ = -1;
    return;
  }
  // The bind left the port at 0, so the kernel chose one; read it back.
  sockaddr_storage bound{};
  socklen_t len = sizeof bound;
  ::getsockname(listenFd_, reinterpret_cast<sockaddr*>(&bound), &len);
  port_ = options_.ipv6 ? ntohs(reinterpret_cast<sockaddr_in6*>(&bound)->sin6_port)
                        : ntohs(reinterpret_cast<sockaddr_in*>(&bound)->sin_port);
  thread_ = std::thread([this] { serve(); });
}

TestCollector::~TestCollector() {
  // A ResetAtOnce step waits on changed_, not on the pipe, so without this the join could hang.
  release();
  if (thread_.joinable()) {
    // Nobody reads this byte, so the pipe stays readable and ends a Stall step's poll and then the
    // one in serve().
    char byte = 0;
    (void)!::write(wakePipe_[1], &byte, 1);
    thread_.join();
  }
  if (listenFd_ >= 0) ::close(listenFd_);
  for (int fd : wakePipe_) {
    if (fd >= 0) ::close(fd);
  }
}

std::string TestCollector::address() const {
  return (options_.ipv6 ? "[::1]:" : "127.0.0.1:") + std::to_string(port_);
}

void TestCollector::setScript(std::vector<Step> steps) {
  // The position in the script is the count of recorded connections and does not restart: a script
  // set after two connections begins at its third step.
  std::lock_guard lock(mutex_);
  script_ = std::move(steps);
}

void TestCollector::release() {
  {
    std::lock_guard lock(mutex_);
    released_ = true;
  }
  changed_.notify_all();
}

std::vector<std::string> TestCollector::connections() const {
  std::lock_guard lock(mutex_);
  return connections_;
}

bool TestCollector::waitForConnections(size_t count, double timeoutSeconds) const {
  std::unique_lock lock(mutex_);
  return changed_.wait_for(lock, std::chrono::duration<double>(timeoutSeconds),
                           [&] { return connections_.size() >= count; });
}

void TestCollector::serve() {
  for (;;) {
    pollfd fds[2] = {{listenFd_, POLLIN, 0}, {wakePipe_[0], POLLIN, 0}};
    if (::poll(fds, 2, -1) < 0) continue;
    if (fds[1].revents != 0) return;
    int fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) continue;
    Step step;
    {
      std::lock_guard lock(mutex_);
      // With two steps, the fifth connection gets min(4, 1) = 1, the last step. The copy lets
      // setScript replace the script while this step runs.
      step = script_[std::min(connections_.size(), script_.size() - 1)];
    }
    handle(fd, step);
  }
}

void TestCollector::handle(int fd, const Step& step) {
  std::string got;
  if (step.answer == Answer::ResetAtOnce) {
    std::unique_lock lock(mutex_);
    // released_ is not cleared, so after one release() later ResetAtOnce steps go straight
    // through.
    changed_.wait(lock, [this] { return released_; });
    // Lingering for zero seconds makes close send a reset instead of an orderly end.
    linger abort{1, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_LINGER, &abort, sizeof abort);
    ::close(fd);
    // The empty entry keeps the script index moving; added after the close, it also tells a
    // waiting test that the reset is done.
    connections_.emplace_back();
    changed_.notify_all();
    return;
  }
  if (step.answer == Answer::Stall) {
    {
      std::lock_guard lock(mutex_);
      connections_.emplace_back();
    }
    changed_.notify_all();
    // Keep the connection open and unread until the client closes it (its
    // close may never get through the full window) or the collector stops.
    pollfd fds[2] = {{fd, POLLRDHUP, 0}, {wakePipe_[0], POLLIN, 0}};
    // POLLHUP and POLLERR are reported unasked. POLLIN is not requested for the client, so its
    // unread data does not wake the loop.
    while (::poll(fds, 2, -1) >= 0 && fds[1].revents == 0 &&
           (fds[0].revents & (POLLRDHUP | POLLHUP | POLLERR)) == 0) {
    }
    linger abort{1, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_LINGER, &abort, sizeof abort);
    ::close(fd);
    return;
  }
  readFrame(fd, options_.readChunk, &got);
  // Recorded before answering: once the client has its reply, the test sees
  // the connection.
  {
    std::lock_guard lock(mutex_);
    connections_.push_back(std::move(got));
  }
  changed_.notify_all();
  switch (step.answer) {
    case Answer::Bytes:
      if (!step.bytes.empty()) (void)!::send(fd, step.bytes.data(), step.bytes.size(), MSG_NOSIGNAL);
      ::shutdown(fd, SHUT_WR);
      // Closing with unread input would send a reset, which could cost the client the reply; drain
      // until it closes.
      waitForClose(fd);
      break;
    case Answer::CloseNoByte:
      break;
    // Both returned above; they are listed so that the switch names the whole enum.
    case Answer::ResetAtOnce:
    case Answer::Stall:
      break;
    case Answer::Reset: {
      linger abort{1, 0};
      ::setsockopt(fd, SOL_SOCKET, SO_LINGER, &abort, sizeof abort);
      break;
    }
    case Answer::Silence:
      waitForClose(fd);
      break;
  }
  ::close(fd);
}

ClosedPort::ClosedPort() {
  fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (fd_ >= 0 && ::bind(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0) {
    socklen_t len = sizeof addr;
    ::getsockname(fd_, reinterpret_cast<sockaddr*>(&addr), &len);
    port_ = ntohs(addr.sin_port);
  }
}

ClosedPort::~ClosedPort() {
  if (fd_ >= 0) ::close(fd_);
}

// A frame cut off inside its header gives an empty body, since substr(7) would throw on it.
std::string frameBody(const std::string& frame) { return frame.size() >= 7 ? frame.substr(7) : std::string(); }

}  // namespace qf::tracker::testing
