#include "tests/support/net/RawPeer.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <memory>
#include <optional>
#include <stdexcept>
#include <thread>
#include <utility>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

namespace qf::testing {

RawPeer::RawPeer(std::string answer) : RawPeer(std::move(answer), std::chrono::milliseconds(0), SlowRead{}) {}

RawPeer::RawPeer(std::string answer, std::chrono::milliseconds pace) : RawPeer(std::move(answer), pace, SlowRead{}) {}

RawPeer::RawPeer(std::string answer, SlowRead read)
    : RawPeer(std::move(answer), std::chrono::milliseconds(0), read) {}

RawPeer::RawPeer(std::string answer, std::chrono::milliseconds pace, SlowRead read)
    : answer_(std::move(answer)), pace_(pace), read_(read) {
  fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd_ >= 0 && read_.chunk > 0) {
    // Set before listening, so every accepted connection has them: a small
    // window, and small segments, which keep the client's send buffer from
    // growing to megabytes the peer would take long to drain.
    const int receiveBuffer = 4096;
    const int segment = 1000;
    ::setsockopt(fd_, SOL_SOCKET, SO_RCVBUF, &receiveBuffer, sizeof receiveBuffer);
    ::setsockopt(fd_, IPPROTO_TCP, TCP_MAXSEG, &segment, sizeof segment);
  }
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof addr;
  if (fd_ < 0 || ::bind(fd_, reinterpret_cast<sockaddr*>(&addr), len) != 0 || ::listen(fd_, 8) != 0 ||
      ::getsockname(fd_, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
    if (fd_ >= 0) ::close(fd_);
    throw std::runtime_error("raw peer could not listen");
  }
  port_ = ntohs(addr.sin_port);
  thread_ = std::thread([this] {
    for (;;) {
      int client = ::accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
      if (client < 0) return;
      readRequest(client);
      ++connections_;
      const size_t headEnd = answer_.find("\r\n\r\n");
      const size_t atOnce = pace_.count() > 0 && headEnd != std::string::npos ? headEnd + 4 : answer_.size();
      size_t sent = 0;
      while (sent < answer_.size()) {
        if (sent >= atOnce) std::this_thread::sleep_for(pace_);
        const size_t chunk = sent < atOnce ? atOnce - sent : 1;
        ssize_t n = ::send(client, answer_.data() + sent, chunk, MSG_NOSIGNAL);
        if (n <= 0) break;
        sent += static_cast<size_t>(n);
      }
      ::close(client);
    }
  });
}

void RawPeer::readRequest(int client) {
  // The whole request is read first, so closing after the answer sends no
  // reset that could overtake it.
  std::string request;
  char buffer[4096];
  const size_t most = read_.chunk > 0 ? std::min(read_.chunk, sizeof buffer) : sizeof buffer;
  std::optional<size_t> whole;
  while (!whole || request.size() < *whole) {
    if (read_.chunk > 0) std::this_thread::sleep_for(read_.pace);
    ssize_t n = ::recv(client, buffer, most, 0);
    if (n <= 0) return;
    request.append(buffer, static_cast<size_t>(n));
    bytesRead_ += static_cast<size_t>(n);
    const size_t headEnd = request.find("\r\n\r\n");
    if (whole || headEnd == std::string::npos) continue;
    whole = headEnd + 4;
    // Only a peer that takes its time waits for the body too.
    if (read_.chunk == 0) return;
    std::string head = request.substr(0, headEnd);
    std::transform(head.begin(), head.end(), head.begin(), [](unsigned char c) { return std::tolower(c); });
    const size_t field = head.find("\r\ncontent-length:");
    if (field != std::string::npos) *whole += std::strtoull(head.c_str() + field + 17, nullptr, 10);
  }
}

RawPeer::~RawPeer() {
  ::shutdown(fd_, SHUT_RDWR);
  thread_.join();
  ::close(fd_);
}

std::string RawPeer::url(const std::string& path, const std::string& host) const {
  return "http://" + host + ":" + std::to_string(port_) + path;
}

std::vector<BrokenReply> brokenReplies() {
  const std::string page = "<html><body>first half only</body></html>";
  const auto withFields = [&](const std::string& status, const std::string& fields) {
    return "HTTP/1.1 " + status + "\r\n" + fields + "Content-Type: text/html\r\nContent-Length: " +
           std::to_string(page.size()) + "\r\n\r\n" + page;
  };
  std::string pad;
  for (int i = 0; pad.size() < (size_t{1} << 20); ++i)
    pad += "X-Pad-" + std::to_string(i) + ": " + std::string(1000, 'p') + "\r\n";
  return {
      {"a body cut short",
       "HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nContent-Length: 100\r\n\r\n<html><body>first half only",
       200},
      // The head never ends: the connection closes before its blank line.
      {"a head cut short", "HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nX-A: 1", 200},
      {"a head cut short after a line end", "HTTP/1.1 200 OK\r\nX-A: 1\r\n", 200},
      // Followed, it would ask the same peer again.
      {"a redirect whose head is cut short", "HTTP/1.1 302 Found\r\nLocation: /elsewhere\r\nX-A: 1", 302},
      {"a NUL in a header", withFields("200 OK", std::string("X-Note: a\0b\r\n", 13)), 200},
      {"a 120 KB Location", withFields("302 Found", "Location: /" + std::string(120 * 1024, 'l') + "\r\n"), 302},
      {"a 1 MB head", withFields("200 OK", pad), 200},
  };
}

std::vector<HeadReply> headReplies(const std::string& landed, const std::string& trap) {
  using Read = HeadReply::Read;
  const std::string switched = "<html><body>switched bytes</body></html>";
  const std::string lower = "<html><body>lower case</body></html>";
  return {
      {"a chunked 302 whose trailer names another Location, cookie and type",
       "HTTP/1.1 302 Found\r\nLocation: " + landed +
           "\r\nSet-Cookie: head=1; Path=/\r\nContent-Type: text/plain\r\nTransfer-Encoding: chunked\r\n\r\n"
           "5\r\nmoved\r\n0\r\nLocation: " +
           trap + "\r\nSet-Cookie: trailer=1; Path=/\r\nContent-Type: text/html\r\n\r\n",
       Read::Redirect, ""},
      {"an unasked 101 with bytes after it",
       "HTTP/1.1 101 Switching Protocols\r\nConnection: Upgrade\r\nUpgrade: websocket\r\n\r\n" + switched,
       Read::Failure, ""},
      {"an interim reply then a lower-case head cut before its blank line",
       "HTTP/1.1 100 Continue\r\n\r\nhttp/1.1 200 OK\r\nContent-Type: text/html\r\nX-A: 1", Read::Failure, ""},
      {"a lower-case head cut before its blank line", "http/1.1 200 OK\r\nContent-Type: text/html\r\nX-A: 1",
       Read::Failure, ""},
      {"an interim reply then a whole lower-case page",
       "HTTP/1.1 100 Continue\r\n\r\nhttp/1.1 200 OK\r\nContent-Type: text/html\r\nContent-Length: " +
           std::to_string(lower.size()) + "\r\n\r\n" + lower,
       Read::Page, lower},
  };
}

std::vector<CookieReply> cookieReplies(const std::string& landed, const std::string& trap) {
  using Read = HeadReply::Read;
  const std::string page = "<body>page</body>";
  const std::string early = "Set-Cookie: early=planted; Path=/\r\nLocation: " + trap + "\r\nContent-Type: text/early\r\n";
  const auto shown = [&](const std::string& status, const std::string& fields) {
    return "HTTP/1.1 " + status + "\r\n" + fields + "Content-Type: text/html\r\nContent-Length: " +
           std::to_string(page.size()) + "\r\n\r\n" + page;
  };
  const auto found = [&](const std::string& fields) {
    return "HTTP/1.1 302 Found\r\nLocation: " + landed + "\r\n" + fields + "Content-Length: 0\r\n\r\n";
  };
  const std::string kept = "Set-Cookie: final=kept; Path=/\r\n";
  std::vector<CookieReply> replies = {
      {"a 103 with Set-Cookie then a 200",
       "HTTP/1.1 103 Early Hints\r\nLink: </style.css>; rel=preload\r\n" + early + "\r\n" + shown("200 OK", ""),
       Read::Page, page, ""},
      {"a 102 with Set-Cookie then a 200", "HTTP/1.1 102 Processing\r\n" + early + "\r\n" + shown("200 OK", ""),
       Read::Page, page, ""},
      {"a 100 with Set-Cookie then a 302", "HTTP/1.1 100 Continue\r\n" + early + "\r\n" + found(""), Read::Redirect,
       "", ""},
      {"a 100 with a Location then a 302 without one",
       "HTTP/1.1 100 Continue\r\n" + early + "\r\n" + shown("302 Found", ""), Read::Page, page, ""},
      {"an unasked 101 with Set-Cookie then bytes",
       "HTTP/1.1 101 Switching Protocols\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n" + early + "\r\n" +
           shown("200 OK", ""),
       Read::Failure, "", ""},
      {"a head cut before its blank line", "HTTP/1.1 200 OK\r\n" + early, Read::Failure, "", ""},
      {"a 302 cut before its blank line",
       "HTTP/1.1 302 Found\r\nLocation: " + landed + "\r\nSet-Cookie: early=planted; Path=/\r\n", Read::Failure, "",
       ""},
      {"a 103 then a head cut before its blank line",
       "HTTP/1.1 103 Early Hints\r\n" + early + "\r\nHTTP/1.1 200 OK\r\n" + early, Read::Failure, "", ""},
      {"a final head's Set-Cookie after a 103",
       "HTTP/1.1 103 Early Hints\r\n" + early + "\r\n" + shown("200 OK", kept), Read::Page, page, "final=kept"},
      {"a 302's Set-Cookie after a 100", "HTTP/1.1 100 Continue\r\n" + early + "\r\n" + found(kept), Read::Redirect,
       "", "final=kept"},
      {"a 200 with a line that begins with a bare CR",
       "HTTP/1.1 200 OK\r\n" + early + "\rX-A: 1\r\n" + shown("200 OK", ""), Read::Failure, "", ""},
  };
  // A cookie whose name or value holds a control byte other than a tab is
  // ignored, the others of its head kept: sent back, a CR would end the
  // Cookie line and start another of the server's choosing.
  const std::pair<const char*, std::string> controlled[] = {
      {"a CR before a header line", "fcri=x\rX-Injected: 1"},
      {"two CRs before a request line", "fcrr=x\r\rGET /smuggled HTTP/1.1"},
      {"a control byte in its name", "fc\x01n=x"},
      {"a DEL", "fdel=x\x7fy; Path=/"},
      {"the last control byte before a space", "fus=x\x1fy; Path=/"},
  };
  for (const auto& [what, cookie] : controlled) {
    replies.push_back({std::string("a 200 with a cookie that holds ") + what,
                       shown("200 OK", kept + "Set-Cookie: " + cookie + "\r\n"), Read::Page, page, "final=kept"});
  }
  replies.push_back({"a 302 with a cookie that holds a CR",
                     found("Set-Cookie: " + std::string(controlled[0].second) + "\r\n" + kept), Read::Redirect, "",
                     "final=kept"});
  replies.push_back({"a 200 with a cookie whose value holds a tab",
                     shown("200 OK", "Set-Cookie: tab=a\tb; Path=/\r\n"), Read::Page, page, "tab=a\tb"});
  replies.push_back({"a 200 with a cookie whose value holds a space and a tilde",
                     shown("200 OK", "Set-Cookie: edges=a b~; Path=/\r\n"), Read::Page, page, "edges=a b~"});
  // Every peer here is on this machine, which is a secure origin: a Secure
  // cookie over plain http is kept, and goes to it over plain http again.
  replies.push_back({"a 200 over plain http with a Secure cookie",
                     shown("200 OK", kept + "Set-Cookie: sec=1; Path=/; Secure\r\n"), Read::Page, page,
                     "final=kept; sec=1"});
  // A name and value over 4,096 bytes are ignored whole, the others of the
  // head kept; an attribute over 1,024 bytes is ignored alone, so the
  // cookie takes its default path ("/") and reaches `landed`.
  const std::string largest = "big=" + std::string(4096 - 3, 'b');
  const std::string tooLarge = "huge=" + std::string(4096 - 3, 'h');
  replies.push_back({"a 200 with a cookie of 4,096 bytes of name and value",
                     shown("200 OK", kept + "Set-Cookie: " + largest + "; Path=/\r\n"), Read::Page, page,
                     "final=kept; " + largest});
  replies.push_back({"a 200 with a cookie of 4,097 bytes of name and value",
                     shown("200 OK", kept + "Set-Cookie: " + tooLarge + "; Path=/\r\n"), Read::Page, page,
                     "final=kept"});
  replies.push_back({"a 302 with cookies of 4,096 and 4,097 bytes of name and value",
                     found("Set-Cookie: " + tooLarge + "; Path=/\r\nSet-Cookie: " + largest + "; Path=/\r\n" + kept),
                     Read::Redirect, "", largest + "; final=kept"});
  replies.push_back({"a 200 with a cookie whose Path is over 1,024 bytes",
                     shown("200 OK", kept + "Set-Cookie: long=1; Path=/" + std::string(1024, 'p') + "\r\n"),
                     Read::Page, page, "final=kept; long=1"});
  // libcurl takes a line that begins with a bare CR for a blank one: read so,
  // the 103's fields would pass for the final head's.
  const std::pair<const char*, std::string> bareCrLines[] = {
      {"\\rX-A: 1", "\rX-A: 1\r\n"}, {"\\r\\r\\n", "\r\r\n"}, {"\\r \\r\\n", "\r \r\n"}};
  const std::pair<const char*, std::string> finals[] = {
      {"302 without a Location", "HTTP/1.1 302 Found\r\nContent-Length: 0\r\nConnection: close\r\n\r\n"},
      {"200", shown("200 OK", "")}};
  for (const auto& [lineName, line] : bareCrLines) {
    for (const auto& [finalName, finalHead] : finals) {
      replies.push_back({std::string("a 103 whose last line is ") + lineName + ", then a " + finalName,
                         "HTTP/1.1 103 Early Hints\r\n" + early + "Content-Length: 7\r\n" + line + finalHead,
                         Read::Failure, "", ""});
    }
  }
  return replies;
}

std::vector<std::unique_ptr<RawPeer>> cookieFlood(const std::string& landed, int hops) {
  std::vector<std::unique_ptr<RawPeer>> chain(static_cast<size_t>(hops));
  const std::string value(1024, 'f');
  std::string next = landed;
  for (int hop = hops - 1; hop >= 0; --hop) {
    std::string head = "HTTP/1.1 302 Found\r\nLocation: " + next + "\r\n";
    for (int i = 0; i < 250; ++i) {
      head += "Set-Cookie: h" + std::to_string(hop) + "c" + std::to_string(i) + "=" + value + "; Path=/\r\n";
    }
    chain[static_cast<size_t>(hop)] = std::make_unique<RawPeer>(head + "Content-Length: 0\r\n\r\n");
    next = chain[static_cast<size_t>(hop)]->url();
  }
  return chain;
}

}  // namespace qf::testing
