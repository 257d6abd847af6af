/*
 * Runs an httplib server on a loopback port, records what arrives and answers from scripted
 * handlers. A TLS client talks to that server directly, while a plain HTTP client goes through a
 * byte relay that keeps the raw request head. The server's threads, the relay's threads and the
 * test share the records, routes and hold flag under one mutex, and a condition variable parks
 * requests while replies are held. Construction returns only once the server accepts connections,
 * and destruction first wakes whatever is blocked and then joins the threads.
 */
#include "tests/support/net/LoopbackServer.h"

#include <httplib.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include <chrono>
#include <stdexcept>

#include "tests/support/net/PumpUntil.h"

namespace qf::testing {

namespace {

// Without it every small TLS record waits for the peer's delayed acknowledgement.
void setNoDelay(int fd) {
  int on = 1;
  ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
}

bool iequals(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    // The cast matters: std::tolower is undefined for negative values, which a plain char above
    // 127 can be.
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
  }
  return true;
}

}  // namespace

bool RecordedRequest::hasHeader(const std::string& name) const {
  for (const auto& [key, value] : headers) {
    if (iequals(key, name)) return true;
  }
  return false;
}

// Returns the first match. An absent header and an empty one both give "", so use hasHeader() to
// tell them apart.
std::string RecordedRequest::header(const std::string& name) const {
  for (const auto& [key, value] : headers) {
    if (iequals(key, name)) return value;
  }
  return {};
}

// A name sent more than once keeps a single value here; use `params` to see them all.
std::map<std::string, std::string> RecordedRequest::paramMap() const {
  return std::map<std::string, std::string>(params.begin(), params.end());
}

Reply Reply::json(const nlohmann::json& value, int status) {
  Reply reply;
  reply.status = status;
  reply.body = value.dump();
  return reply;
}

Reply Reply::text(std::string body, std::string contentType, int status) {
  Reply reply;
  reply.status = status;
  reply.body = std::move(body);
  reply.contentType = std::move(contentType);
  return reply;
}

std::unique_ptr<LoopbackServer> LoopbackServer::http() {
  std::unique_ptr<LoopbackServer> server(new LoopbackServer());
  server->server_ = std::make_unique<httplib::Server>();
  server->start();
  return server;
}

std::unique_ptr<LoopbackServer> LoopbackServer::tls(const TestCertificate& certificate) {
  // The server loads its certificate from files, and these paths stay empty until
  // CertificateFactory::write has run.
  if (certificate.certFile.empty()) throw std::runtime_error("write the certificate files first");
  std::unique_ptr<LoopbackServer> server(new LoopbackServer());
  auto ssl = std::make_unique<httplib::SSLServer>(certificate.certFile.c_str(), certificate.keyFile.c_str());
  if (!ssl->is_valid()) throw std::runtime_error("TLS server could not load its certificate");
  server->server_ = std::move(ssl);
  server->tls_ = true;
  server->start();
  return server;
}

void LoopbackServer::start() {
  // Runs on the server's worker threads, one call per request, so shared state is touched only
  // under the mutex.
  auto handle = [this](const httplib::Request& req, httplib::Response& res) {
    RecordedRequest rec;
    rec.method = req.method;
    rec.path = req.path;
    rec.target = req.target;
    rec.tls = tls_;
    for (const auto& [key, value] : req.headers) {
      // The library adds these four entries itself; they were not sent by the client.
      if (key == "REMOTE_ADDR" || key == "REMOTE_PORT" || key == "LOCAL_ADDR" || key == "LOCAL_PORT") continue;
      rec.headers.emplace_back(key, value);
    }
    for (const auto& [key, file] : req.files) {
      rec.parts.push_back({file.name, file.filename, file.content_type, file.content});
    }
    rec.body = req.body;
    httplib::Params params;
    // Query and form body go into one multimap, so a name present in both places has two entries.
    if (auto q = req.target.find('?'); q != std::string::npos) httplib::detail::parse_query_text(req.target.substr(q + 1), params);
    // A prefix match, so that a suffix such as "; charset=utf-8" is still recognised as a form.
    if (rec.header("Content-Type").rfind("application/x-www-form-urlencoded", 0) == 0) {
      httplib::detail::parse_query_text(req.body, params);
    }
    for (const auto& [key, value] : params) rec.params.emplace(key, value);
    Handler handler;
    {
      std::unique_lock lock(mutex_);
      // Taken before the push, so the first request gets 0. Doing both under one lock keeps the
      // number equal to the request's index in `requests_`.
      rec.sequence = requests_.size();
      requests_.push_back(rec);
      auto it = routes_.find(rec.path);
      // The handler is copied so that it can run after the lock is dropped. It may then call
      // route() or requests() without deadlock, and replacing a route does not disturb a request
      // already being answered.
      handler = it != routes_.end() ? it->second : default_;
      // When nothing is held, the wait returns without giving up the lock, so other threads see a
      // count above zero only if a request really was parked. The request is already recorded by
      // then, so a test can inspect it before releasing it.
      ++waiting_;
      cv_.wait(lock, [this] { return !held_ || stopping_; });
      --waiting_;
    }
    // With neither a route nor a default handler the client gets the default Reply, a 200 with
    // {"result":1}, not a 404.
    Reply reply = handler ? handler(rec) : Reply{};
    res.status = reply.status;
    for (const auto& [key, value] : reply.headers) res.set_header(key, value);
    res.set_content(reply.body, reply.contentType.c_str());
  };
  server_->set_tcp_nodelay(true);
  for (auto* method : {"GET", "POST", "PUT", "DELETE"}) {
    std::string m = method;
    if (m == "GET") server_->Get(".*", handle);
    if (m == "POST") server_->Post(".*", handle);
    if (m == "PUT") server_->Put(".*", handle);
    if (m == "DELETE") server_->Delete(".*", handle);
  }
  // Replies go out at once, not after the peer's delayed acknowledgement.
  server_->set_tcp_nodelay(true);
  int listenFd = -1;
  // The callback is the way to get hold of the listening socket, which the library keeps to
  // itself. It replaces the library's own option setup, so the defaults are applied by hand first.
  server_->set_socket_options([&listenFd](socket_t fd) {
    httplib::default_socket_options(fd);
    listenFd = fd;
  });
  int innerPort = server_->bind_to_any_port("127.0.0.1");
  if (innerPort <= 0) throw std::runtime_error("loopback server could not bind");
  // The library listens with a queue of 5; a burst of parallel requests
  // would lose connections and wait a second for the retry.
  if (listenFd >= 0) ::listen(listenFd, 64);
  thread_ = std::thread([this] { server_->listen_after_bind(); });
  // stop() before the accept loop runs would be lost.
  while (!server_->is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  // A relay would see only encrypted bytes under TLS, so clients connect straight to the server
  // and rawHeads() stays empty.
  if (tls_) {
    port_ = innerPort;
  } else {
    startRelay(innerPort);
  }
}

LoopbackServer::~LoopbackServer() {
  {
    std::lock_guard lock(mutex_);
    // Set under the mutex so that a handler about to wait cannot miss it. Handlers parked by
    // hold() leave on this flag too; otherwise their worker threads would never finish.
    stopping_ = true;
  }
  cv_.notify_all();
  // The byte is never read, so the pipe stays readable and every relay's poll() sees it, however
  // many there are.
  if (wakeFds_[1] >= 0) (void)!::write(wakeFds_[1], "x", 1);
  // Makes the blocked accept() fail, which ends the relay's accept loop.
  if (relayFd_ >= 0) ::shutdown(relayFd_, SHUT_RDWR);
  // Must come before the loop below: only this thread adds to `connectionThreads_`, so once it is
  // joined the vector no longer changes. The descriptors are closed after that, when no thread
  // uses them any more.
  if (relayThread_.joinable()) relayThread_.join();
  for (auto& t : connectionThreads_) t.join();
  if (relayFd_ >= 0) ::close(relayFd_);
  for (int fd : wakeFds_) {
    if (fd >= 0) ::close(fd);
  }
  server_->stop();
  if (thread_.joinable()) thread_.join();
}

// Plain HTTP goes through a byte relay in front of the server so that the
// request head is kept exactly as sent: the server's parser drops empty
// header values, which tests need to see.
void LoopbackServer::startRelay(int innerPort) {
  if (::pipe2(wakeFds_, O_CLOEXEC) != 0) throw std::runtime_error("relay could not make its wake pipe");
  relayFd_ = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // Port 0 lets the system choose; getsockname() below reads back which one it picked.
  addr.sin_port = 0;
  if (relayFd_ < 0 || ::bind(relayFd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(relayFd_, 64) != 0) {
    throw std::runtime_error("relay could not bind");
  }
  socklen_t len = sizeof addr;
  ::getsockname(relayFd_, reinterpret_cast<sockaddr*>(&addr), &len);
  // Clients are given the relay's port, not the inner server's.
  port_ = ntohs(addr.sin_port);
  relayThread_ = std::thread([this, innerPort] {
    for (;;) {
      int client = ::accept(relayFd_, nullptr, nullptr);
      if (client < 0) return;
      setNoDelay(client);
      {
        std::lock_guard lock(mutex_);
        // A connection accepted just as shutdown begins is dropped here, so no new relay thread
        // starts.
        if (stopping_) {
          ::close(client);
          return;
        }
      }
      connectionThreads_.emplace_back([this, client, innerPort] { relay(client, innerPort); });
    }
  });
}

// Copies bytes both ways between one client and the inner server until either side closes, an
// error occurs or the wake pipe fires. Runs on its own thread and closes both sockets when done.
void LoopbackServer::relay(int client, int innerPort) {
  int inner = ::socket(AF_INET, SOCK_STREAM, 0);
  setNoDelay(inner);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  addr.sin_port = htons(static_cast<uint16_t>(innerPort));
  if (::connect(inner, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
    ::close(inner);
    ::close(client);
    return;
  }
  int one = 1;
  for (int fd : {client, inner}) ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
  std::string head;
  bool headDone = false;
  // Slots 0 and 1 are the two ends of the connection, so fds[1 - i] is always the opposite one.
  // Slot 2 is the wake pipe.
  pollfd fds[3] = {{client, POLLIN, 0}, {inner, POLLIN, 0}, {wakeFds_[0], POLLIN, 0}};
  char buffer[16384];
  for (;;) {
    {
      std::lock_guard lock(mutex_);
      if (stopping_) break;
    }
    // There is no timeout, so an idle connection ends at shutdown only because of the wake pipe.
    int n = ::poll(fds, 3, -1);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 || fds[2].revents) break;
    bool closed = false;
    for (int i = 0; i < 2 && !closed; ++i) {
      // Hang-ups and errors are also passed to recv(), which delivers any bytes still queued
      // before it reports the end.
      if (!(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
      ssize_t got = ::recv(fds[i].fd, buffer, sizeof buffer, 0);
      if (got <= 0) {
        closed = true;
        break;
      }
      if (i == 0 && !headDone) {
        // The head may arrive in several pieces, even with the blank line split between two, so
        // the search covers everything gathered so far.
        head.append(buffer, static_cast<size_t>(got));
        if (auto end = head.find("\r\n\r\n"); end != std::string::npos) {
          // Cuts off any body bytes that came along. For "GET /x HTTP/1.1\r\n\r\nabc" the blank
          // line is found at 15 and the head is kept to 19 characters. Later requests on the same
          // connection are forwarded but not recorded.
          head.resize(end + 4);
          headDone = true;
          std::lock_guard lock(mutex_);
          // Stored before the bytes are forwarded, so the head is already in rawHeads() by the
          // time the client has its answer.
          rawHeads_.push_back(head);
        }
      }
      ssize_t sent = 0;
      // send() may take only part of the data, so it repeats until the whole chunk is through.
      // MSG_NOSIGNAL turns a vanished peer into an error return instead of a SIGPIPE that would
      // end the test process.
      while (sent < got) {
        ssize_t w = ::send(fds[1 - i].fd, buffer + sent, static_cast<size_t>(got - sent), MSG_NOSIGNAL);
        if (w <= 0) {
          closed = true;
          break;
        }
        sent += w;
      }
    }
    if (closed) break;
  }
  ::close(inner);
  ::close(client);
}

std::vector<std::string> LoopbackServer::rawHeads() const {
  std::lock_guard lock(mutex_);
  return rawHeads_;
}

// There is no trailing slash, so the path appended to it must begin with one.
std::string LoopbackServer::baseUrl(const std::string& host) const {
  return std::string(tls_ ? "https://" : "http://") + hostAndPort(host);
}

std::string LoopbackServer::hostAndPort(const std::string& host) const { return host + ":" + std::to_string(port_); }

void LoopbackServer::route(const std::string& path, Handler handler) {
  std::lock_guard lock(mutex_);
  routes_[path] = std::move(handler);
}

void LoopbackServer::route(const std::string& path, Reply reply) {
  // The reply is copied into the handler, so every request on this path gets the same answer.
  route(path, [reply](const RecordedRequest&) { return reply; });
}

void LoopbackServer::setDefault(Handler handler) {
  std::lock_guard lock(mutex_);
  default_ = std::move(handler);
}

void LoopbackServer::hold() {
  std::lock_guard lock(mutex_);
  held_ = true;
}

void LoopbackServer::release() {
  {
    std::lock_guard lock(mutex_);
    held_ = false;
  }
  // Wakes all parked requests, not just one; their replies may then go out in any order.
  cv_.notify_all();
}

bool LoopbackServer::waitForHeldRequest(double seconds) {
  // The client's transfers move only when the main loop turns its I/O, and
  // that is this thread's.
  return turnIoUntil(
      [this] {
        std::lock_guard lock(mutex_);
        return waiting_ > 0;
      },
      seconds);
}

// Returns a copy, so the caller can read it without the lock while further requests come in.
std::vector<RecordedRequest> LoopbackServer::requests() const {
  std::lock_guard lock(mutex_);
  return requests_;
}

size_t LoopbackServer::requestCount() const {
  std::lock_guard lock(mutex_);
  return requests_.size();
}

std::optional<RecordedRequest> LoopbackServer::lastRequest() const {
  std::lock_guard lock(mutex_);
  if (requests_.empty()) return std::nullopt;
  return requests_.back();
}

}  // namespace qf::testing
