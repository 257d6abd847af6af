#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace qf::testing {

// A peer on 127.0.0.1 that answers every connection with fixed bytes,
// whatever was asked, once the request's head is in, and closes it: for
// replies no HTTP server library would send (a body shorter than its
// declared length, a head with a NUL, a head past any limit, no HTTP at all).
// One whose request never ends its head (a TLS hello) is never answered.
class RawPeer {
 public:
  // How a peer that takes its time reads each request: `chunk` bytes every
  // `pace` through small socket buffers, until the head and the body its
  // Content-Length declares are in. The client's side of the connection
  // then holds a few tens of KiB, so an upload keeps going out for as long
  // as the peer reads.
  struct SlowRead {
    size_t chunk = 0;
    std::chrono::milliseconds pace{0};
  };

  explicit RawPeer(std::string answer);
  // The answer's head at once, then its body a byte every `pace`: a slow
  // link that never stops.
  RawPeer(std::string answer, std::chrono::milliseconds pace);
  RawPeer(std::string answer, SlowRead read);
  ~RawPeer();
  RawPeer(const RawPeer&) = delete;
  RawPeer& operator=(const RawPeer&) = delete;

  int port() const { return port_; }
  // "http://<host>:<port><path>".
  std::string url(const std::string& path = "/x", const std::string& host = "127.0.0.1") const;
  // Connections whose request head came in.
  size_t connections() const { return connections_.load(); }
  // Bytes of requests read, every connection together.
  size_t bytesRead() const { return bytesRead_.load(); }

 private:
  RawPeer(std::string answer, std::chrono::milliseconds pace, SlowRead read);
  // One request, as `read_` says, or what came before the connection ended.
  void readRequest(int client);

  std::string answer_;
  std::chrono::milliseconds pace_{0};
  SlowRead read_;
  int fd_ = -1;
  int port_ = 0;
  std::atomic<size_t> connections_{0};
  std::atomic<size_t> bytesRead_{0};
  std::thread thread_;
};

// Replies the transfer breaks off or whose head it refuses, each after a
// status line: a body shorter than its declared length, a head that never
// reaches its blank line (a 200 and a 302), a NUL in a header, a 120 KB
// Location, a 1 MB head. Those with a body hold a page that would show
// "first half only" were it read as whole.
struct BrokenReply {
  std::string name;
  std::string bytes;
  long status = 0;  // what its status line says
};
std::vector<BrokenReply> brokenReplies();

// Replies a reader of header lines can take for another than they are: a
// chunked redirect whose trailer names another Location, cookie and type;
// a final status under 200 followed by bytes; a lower-case status line
// after an interim head, cut before its blank line or whole.
struct HeadReply {
  enum class Read {
    Redirect,  // to `landed`, which the head names; the trailer names `trap`
    Failure,   // nothing of it shown or followed
    Page,      // `page` is its body
  };
  std::string name;
  std::string bytes;
  Read read = Read::Failure;
  std::string page;
};
// The redirect's head sets the cookie "head=1", its trailer "trailer=1";
// its head says text/plain, its trailer text/html.
std::vector<HeadReply> headReplies(const std::string& landed, const std::string& trap);

// Replies whose fields only the final head may give, once it reached its
// blank line. Each interim head and each head cut short says
// "Set-Cookie: early=planted", "Location: <trap>" and "Content-Type:
// text/early"; a final head that ended may set "final=kept". A head with a
// line that begins with a bare CR fails the reply, wherever it stands. A
// cookie whose name or value holds a control byte other than a tab (a CR
// inside a line among them) is ignored, the rest of its reply read; so is
// one whose name and value are longer than 4,096 bytes. An attribute longer
// than 1,024 bytes is ignored alone. A Secure cookie over plain http is
// kept, the peers being on this machine.
struct CookieReply {
  std::string name;
  std::string bytes;
  HeadReply::Read read = HeadReply::Read::Failure;  // a Redirect goes to `landed`
  std::string page;  // the body of a Page, whatever its status
  // The Cookie the redirect's hop and the next request to the host carry;
  // "" none.
  std::string kept;
};
std::vector<CookieReply> cookieReplies(const std::string& landed, const std::string& trap);

// `hops` peers on 127.0.0.1, the first first, each a 302 to the next (the
// last to `landed`) that sets 250 cookies of 1 KiB of its own for "/": more
// than any request can carry after a few.
std::vector<std::unique_ptr<RawPeer>> cookieFlood(const std::string& landed, int hops);

}  // namespace qf::testing
