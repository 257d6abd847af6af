#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace qf::bench {

// The fastest peer this machine can be for one canned reply: one thread that
// accepts, reads the request head, writes the reply and closes, with
// TCP_NODELAY and, for TLS, a full handshake each time (no session cache or
// tickets, as the client asks for none). Nothing else runs per request, so
// the raw client's time against it is the machine's floor.
class FloorServer {
 public:
  // Plain http when certPem is empty.
  FloorServer(std::string reply, const std::string& certPem = {}, const std::string& keyPem = {});
  ~FloorServer();
  FloorServer(const FloorServer&) = delete;
  FloorServer& operator=(const FloorServer&) = delete;

  std::string hostAndPort() const { return "127.0.0.1:" + std::to_string(port_); }
  // The request target ("/path?query") of the latest request served.
  std::string lastTarget() const;

 private:
  struct Tls;
  void serve();
  void serveOne(int client);

  std::string reply_;
  std::unique_ptr<Tls> tls_;
  int listenFd_ = -1;
  int port_ = 0;
  std::atomic<bool> stopping_{false};
  mutable std::mutex mutex_;
  std::string lastTarget_;
  std::thread thread_;
};

// An HTTP/1.1 200 reply with the given JSON body that closes the connection.
std::string cannedJsonReply(const std::string& body);

}  // namespace qf::bench
