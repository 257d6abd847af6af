/*
 * Delivers one framed message to the collector over a short-lived TCP connection and reads back a
 * one-byte answer. The constructor resolves the configured address once and records its family in
 * kind_ (1 for IPv4, 2 for IPv6). After that the calls go ConSvr, SendMsg, RcvRsp, sharing the
 * socket in sock_. The socket is non-blocking, so each stage is bounded by polling against its own
 * time-out. A failed stage closes the socket, and so does reading the answer, so each message
 * needs a new ConSvr.
 */
#include "tracker/MsgSender.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <google/protobuf/message.h>

#include <cerrno>
#include <chrono>
#include <cmath>
#include <charconv>
#include <climits>

#include "platform/settings/AppSettings.h"
#include "tracker/KitUtil.h"

namespace qf::tracker {
namespace {

// "host", "host:port", "[v6]:port" or a bare IPv6 address; port 80 if none.
bool splitHostPort(const std::string& text, std::string* host, uint16_t* port) {
  *port = 80;
  std::string portText;
  // Brackets keep the colons of an IPv6 address apart from the port's: "[::1]:8080" gives host
  // "::1" and port 8080, and "[::1]" keeps port 80. Without brackets, exactly one colon marks a
  // port, so "::1" is taken whole as a host.
  if (!text.empty() && text.front() == '[') {
    size_t close = text.find(']');
    if (close == std::string::npos) return false;
    *host = text.substr(1, close - 1);
    if (close + 1 < text.size()) {
      if (text[close + 1] != ':') return false;
      portText = text.substr(close + 2);
      if (portText.empty()) return false;
    }
  } else if (size_t colon = text.find(':'); colon != std::string::npos && text.find(':', colon + 1) == std::string::npos) {
    *host = text.substr(0, colon);
    portText = text.substr(colon + 1);
    if (portText.empty()) return false;
  } else {
    *host = text;
  }
  if (!portText.empty()) {
    unsigned value = 0;
    auto [end, ec] = std::from_chars(portText.data(), portText.data() + portText.size(), value);
    // The end check rejects trailing characters such as "80x", and the range check runs before the
    // value is narrowed to 16 bits.
    if (ec != std::errc() || end != portText.data() + portText.size() || value == 0 || value > 65535) return false;
    *port = static_cast<uint16_t>(value);
  }
  return true;
}

// Rounds up, so 0.0004 s becomes 1 ms; rounding to 0 would make poll return at once and end the
// wait before its deadline. The negated test also turns NaN into 0.
int timeoutMs(double seconds) {
  if (!(seconds > 0)) return 0;
  double ms = std::ceil(seconds * 1000.0);
  return ms > INT_MAX ? INT_MAX : static_cast<int>(ms);
}

// Seconds on the monotonic clock, so setting the system time does not move a deadline.
double steadyNow() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// Waits for `events` until `deadline`; false on time-out or poll failure.
bool waitFor(int fd, short events, double deadline) {
  for (;;) {
    // Recomputed on each pass, so a wait interrupted by signals still ends at the original
    // deadline.
    double left = deadline - steadyNow();
    if (left <= 0) return false;
    pollfd pfd{fd, events, 0};
    int n = ::poll(&pfd, 1, timeoutMs(left));
    // Poll also reports errors and hang-ups here, so true means only that the socket call to
    // follow will not block, not that it will succeed.
    if (n > 0) return true;
    if (n == 0) return false;
    if (errno != EINTR) return false;
  }
}

}  // namespace

MsgSender::MsgSender() {
  const auto& timeouts = platform::AppSettings::shared().collectorTimeouts;
  connectTimeout_ = static_cast<double>(timeouts.connect);
  sendTimeout_ = static_cast<double>(timeouts.send);
  readTimeout_ = static_cast<double>(timeouts.read);

  std::string configured = kitCollectorHost();
  if (!splitHostPort(configured, &host_, &port_)) {
    logWithTag(tag_.c_str(), "bad collector address:%s", configured.c_str());
    // Skips the lookup that sets kind_; ConSvr refuses to connect while kind_ is 0.
    return;
  }

  addrinfo* results = nullptr;
  int rc = ::getaddrinfo(host_.c_str(), nullptr, nullptr, &results);
  if (rc != 0) {
    logWithTag(tag_.c_str(), "error in getaddrinfo:%s", ::gai_strerror(rc));
    return;
  }
  char text[INET6_ADDRSTRLEN];
  // The first address that converts wins, in the resolver's order; later ones are not kept as
  // fallbacks.
  for (addrinfo* ai = results; ai != nullptr && kind_ == 0; ai = ai->ai_next) {
    if (ai->ai_family == AF_INET6) {
      auto* sa = reinterpret_cast<sockaddr_in6*>(ai->ai_addr);
      addr6_ = {};
      addr6_.sin6_family = AF_INET6;
      // The lookup was given no service name, so the port has to be filled in here, in network
      // byte order.
      addr6_.sin6_port = htons(port_);
      if (::inet_ntop(AF_INET6, &sa->sin6_addr, text, sizeof text) != nullptr &&
          ::inet_pton(AF_INET6, text, &addr6_.sin6_addr) == 1) {
        kind_ = 2;
      } else {
        logWithTag(tag_.c_str(), "error address ipv6:%s", text);
      }
    } else if (ai->ai_family == AF_INET) {
      auto* sa = reinterpret_cast<sockaddr_in*>(ai->ai_addr);
      addr4_ = {};
      addr4_.sin_family = AF_INET;
      addr4_.sin_port = htons(port_);
      if (::inet_ntop(AF_INET, &sa->sin_addr, text, sizeof text) != nullptr &&
          ::inet_pton(AF_INET, text, &addr4_.sin_addr) == 1) {
        kind_ = 1;
      } else {
        logWithTag(tag_.c_str(), "error address ipv4:%s", text);
      }
    } else {
      logWithTag(tag_.c_str(), "getaddrinfo unknown address");
    }
  }
  ::freeaddrinfo(results);
}

MsgSender::~MsgSender() { closeSocket(); }

void MsgSender::closeSocket() {
  if (sock_ >= 0) {
    ::close(sock_);
    sock_ = -1;
  }
}

// Overwrites sock_, so an earlier socket must already be closed.
bool MsgSender::ConSvr() {
  if (kind_ == 0) return false;
  int family = kind_ == 1 ? AF_INET : AF_INET6;
  sock_ = ::socket(family, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (sock_ < 0) return false;

  const sockaddr* addr = kind_ == 1 ? reinterpret_cast<const sockaddr*>(&addr4_)
                                    : reinterpret_cast<const sockaddr*>(&addr6_);
  socklen_t len = kind_ == 1 ? sizeof addr4_ : sizeof addr6_;
  int err = 0;
  if (::connect(sock_, addr, len) != 0) {
    err = errno;
    // An interrupted connect carries on in the background, so it is awaited like one in progress.
    if (err == EINPROGRESS || err == EINTR) {
      if (!waitFor(sock_, POLLOUT, steadyNow() + connectTimeout_)) {
        err = ETIMEDOUT;
      } else {
        socklen_t errLen = sizeof err;
        // Writable means the attempt has finished, not that it worked; SO_ERROR holds the outcome,
        // with 0 for connected.
        if (::getsockopt(sock_, SOL_SOCKET, SO_ERROR, &err, &errLen) != 0) err = errno;
      }
    }
  }
  if (err != 0) {
    logWithTag(tag_.c_str(), kind_ == 1 ? "%s:ipv4 sock connect error:%d" : "%s:ipv6 sock connect error:%d",
               "ConSvr", err);
    closeSocket();
    return false;
  }
  return true;
}

bool MsgSender::SendMsg(int32_t typeCode, int32_t ext, const google::protobuf::Message& request) {
  std::string body;
  // Partial: a missing nested required field must not abort the process.
  if (!request.SerializePartialToString(&body)) {
    logWithTag(tag_.c_str(), "msg:%d,serialize error", typeCode);
    closeSocket();
    return false;
  }
  if (body.size() > kMaxBody) {
    logWithTag(tag_.c_str(), "%s:buffer size len too long", "SendMsg");
    closeSocket();
    return false;
  }
  auto n = static_cast<uint32_t>(body.size());
  std::string frame;
  frame.reserve(kHeaderSize + body.size());
  frame.push_back(static_cast<char>(typeCode & 0xff));
  frame.push_back(2);
  frame.push_back(static_cast<char>(static_cast<uint32_t>(ext) & 0xff));
  // Body length, high byte first: 300 bytes go out as 00 00 01 2C.
  frame.push_back(static_cast<char>((n >> 24) & 0xff));
  frame.push_back(static_cast<char>((n >> 16) & 0xff));
  frame.push_back(static_cast<char>((n >> 8) & 0xff));
  frame.push_back(static_cast<char>(n & 0xff));
  frame += body;

  // One deadline covers the whole frame, including the wait for the kernel to pass it on.
  double deadline = steadyNow() + sendTimeout_;
  size_t sent = 0;
  // Without an open socket the loop is skipped and sent stays 0, which the check below reports as
  // a failure.
  while (sock_ >= 0 && sent < frame.size()) {
    ssize_t w = ::send(sock_, frame.data() + sent, frame.size() - sent, MSG_NOSIGNAL);
    if (w > 0) {
      sent += static_cast<size_t>(w);
      continue;
    }
    if (w < 0 && errno == EINTR) continue;
    if (w < 0 && (errno == EAGAIN || errno == EWOULDBLOCK) && waitFor(sock_, POLLOUT, deadline)) continue;
    break;
  }
  // Handed to the kernel is not yet out: a collector that stops reading
  // leaves the frame in our buffer, which counts as not sent once the
  // send time-out has passed.
  if (sent == frame.size()) {
    // With this mark at 1, the socket polls writable only once no unsent bytes remain. If the
    // option cannot be set, the frame counts as sent.
    int lowat = 1;
    if (::setsockopt(sock_, IPPROTO_TCP, TCP_NOTSENT_LOWAT, &lowat, sizeof lowat) == 0 &&
        !waitFor(sock_, POLLOUT, deadline)) {
      sent = 0;
    }
  }
  if (sent < frame.size()) {
    logWithTag(tag_.c_str(), "%s:sock send error", "SendMsg");
    closeSocket();
    return false;
  }
  return true;
}

int MsgSender::RcvRsp() {
  char buffer[20];
  // Stands as the answer when the collector closes without sending a byte: recv then returns 0,
  // which is not an error, and the result is 1.
  buffer[0] = 1;
  ssize_t r = -1;
  if (sock_ >= 0 && waitFor(sock_, POLLIN, steadyNow() + readTimeout_)) {
    do {
      r = ::recv(sock_, buffer, sizeof buffer, 0);
    } while (r < 0 && errno == EINTR);
  }
  if (r < 0) {
    logWithTag(tag_.c_str(), "sock read error");
    closeSocket();
    return -1;
  }
  closeSocket();
  // Only the first byte counts, read as signed: 0xFF gives -1, the same value as a failed read.
  return static_cast<signed char>(buffer[0]);
}

}  // namespace qf::tracker
