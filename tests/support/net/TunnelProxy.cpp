/*
 * Runs a CONNECT proxy on loopback with one accepting thread and one more thread per client.
 * serve() reads the request head, connects to the port it names, answers, then relays until either
 * side ends or the proxy is destroyed. useForHttps() saves and replaces the process's proxy
 * variables, and the destructor puts them back before it stops the threads.
 */
#include "tests/support/net/TunnelProxy.h"

#include <cstdlib>
#include <stdexcept>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace qf::testing {

namespace {

sockaddr_in loopback(int port) {
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  addr.sin_port = htons(static_cast<uint16_t>(port));
  return addr;
}

// send may take only part of the data, hence the loop. Size 0 succeeds without a call, which
// serve() relies on when no early bytes came.
bool sendAll(int fd, const char* data, size_t size) {
  while (size > 0) {
    const ssize_t n = ::send(fd, data, size, MSG_NOSIGNAL);
    if (n <= 0) return false;
    data += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

// The port of "CONNECT 127.0.0.1:<port> HTTP/1.1"; 0 for anything else.
int connectPort(const std::string& head) {
  const std::string prefix = "CONNECT 127.0.0.1:";
  if (head.rfind(prefix, 0) != 0) return 0;
  int port = 0;
  for (size_t at = prefix.size(); at < head.size() && head[at] >= '0' && head[at] <= '9'; ++at)
    port = port * 10 + (head[at] - '0');
  return port > 0 && port < 65536 ? port : 0;
}

}  // namespace

TunnelProxy::TunnelProxy() {
  fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in addr = loopback(0);
  socklen_t len = sizeof addr;
  if (fd_ < 0 || ::pipe2(wake_, O_CLOEXEC) != 0 || ::bind(fd_, reinterpret_cast<sockaddr*>(&addr), len) != 0 ||
      ::listen(fd_, 8) != 0 || ::getsockname(fd_, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
    throw std::runtime_error("tunnel proxy could not listen");
  }
  port_ = ntohs(addr.sin_port);
  thread_ = std::thread([this] {
    for (;;) {
      const int client = ::accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
      if (client < 0) return;
      std::lock_guard<std::mutex> lock(mutex_);
      connections_.emplace_back([this, client] { serve(client); });
    }
  });
}

TunnelProxy::~TunnelProxy() {
  for (const auto& [name, value] : savedEnvironment_) {
    if (value) ::setenv(name.c_str(), value->c_str(), 1);
    else ::unsetenv(name.c_str());
  }
  ::shutdown(fd_, SHUT_RDWR);
  // The shutdown makes the blocked accept4 fail and so ends the accepting thread. It must be
  // joined first, because it adds to connections_, which is walked below.
  thread_.join();
  // One byte wakes every relay loop, since none of them reads it.
  const char wake = 0;
  (void)!::write(wake_[1], &wake, 1);
  for (auto& connection : connections_) connection.join();
  ::close(fd_);
  ::close(wake_[0]);
  ::close(wake_[1]);
}

std::string TunnelProxy::url() const { return "http://127.0.0.1:" + std::to_string(port_); }

void TunnelProxy::useForHttps() {
  // The no_proxy variables go too: an entry matching the host would make libcurl bypass the proxy.
  for (const char* name : {"https_proxy", "HTTPS_PROXY", "no_proxy", "NO_PROXY"}) {
    const char* value = std::getenv(name);
    // Copied before unsetenv, which may invalidate the pointer; nullopt marks a variable to unset
    // again at the end.
    savedEnvironment_.emplace_back(name, value ? std::optional<std::string>(value) : std::nullopt);
    ::unsetenv(name);
  }
  ::setenv("https_proxy", url().c_str(), 1);
}

void TunnelProxy::serve(int client) {
  std::string head;
  char buffer[16384];
  size_t end = std::string::npos;
  // Searches the whole head each time, so a blank line split between two reads is still found.
  while ((end = head.find("\r\n\r\n")) == std::string::npos) {
    const ssize_t n = ::recv(client, buffer, sizeof buffer, 0);
    if (n <= 0) {
      ::close(client);
      return;
    }
    head.append(buffer, static_cast<size_t>(n));
  }
  const int port = connectPort(head);
  // Port 0 leaves upstream at -1, so an unsupported request gets the same 502 as a failed connect.
  const int upstream = port ? ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0) : -1;
  sockaddr_in target = loopback(port);
  if (upstream < 0 || ::connect(upstream, reinterpret_cast<sockaddr*>(&target), sizeof target) != 0) {
    const std::string refused = "HTTP/1.1 502 Bad Gateway\r\nContent-Length: 0\r\n\r\n";
    sendAll(client, refused.data(), refused.size());
    if (upstream >= 0) ::close(upstream);
    ::close(client);
    return;
  }
  // Counted before the reply, so a client that has its 200 is already included in tunnels().
  ++tunnels_;
  const std::string established = "HTTP/1.1 200 Connection established\r\n\r\n";
  // Bytes that arrived behind the blank line already belong to the tunnel and would be lost if not
  // forwarded.
  const std::string early = head.substr(end + 4);
  bool open = sendAll(client, established.data(), established.size()) && sendAll(upstream, early.data(), early.size());
  while (open) {
    pollfd fds[3] = {{client, POLLIN, 0}, {upstream, POLLIN, 0}, {wake_[0], POLLIN, 0}};
    if (::poll(fds, 3, -1) < 0 || fds[2].revents) break;
    for (int side = 0; side < 2 && open; ++side) {
      // A hangup or error also sets revents; recv then returns any remaining data first, and 0 or
      // -1 afterwards.
      if (!fds[side].revents) continue;
      const ssize_t n = ::recv(fds[side].fd, buffer, sizeof buffer, 0);
      // 1 - side is the opposite socket: what side 0, the client, sends goes to side 1, upstream.
      // An end on one side closes both directions.
      open = n > 0 && sendAll(fds[1 - side].fd, buffer, static_cast<size_t>(n));
    }
  }
  ::close(upstream);
  ::close(client);
}

}  // namespace qf::testing
