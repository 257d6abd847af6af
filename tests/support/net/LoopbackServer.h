#pragma once

#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "tests/support/net/CertificateFactory.h"

namespace httplib {
class Server;
}

namespace qf::testing {

struct RecordedPart {
  std::string name;
  std::string fileName;
  std::string contentType;
  std::string content;
};

// One request as the server saw it.
struct RecordedRequest {
  std::string method;
  std::string path;   // decoded path, no query
  std::string target; // path and query as sent
  std::vector<std::pair<std::string, std::string>> headers;
  // Query and url-encoded body parameters, decoded.
  std::multimap<std::string, std::string> params;
  std::string body;                 // raw body (empty for multipart: see parts)
  std::vector<RecordedPart> parts;  // multipart/form-data parts
  bool tls = false;
  // The order in which the server received it, from 0; a handler told two
  // identical requests apart by it even when they are answered out of order.
  size_t sequence = 0;

  bool hasHeader(const std::string& name) const;
  std::string header(const std::string& name) const;  // "" when absent
  std::map<std::string, std::string> paramMap() const;
};

struct Reply {
  int status = 200;
  std::string body = R"({"result":1})";
  std::string contentType = "application/json";
  std::vector<std::pair<std::string, std::string>> headers;

  static Reply json(const nlohmann::json& value, int status = 200);
  static Reply text(std::string body, std::string contentType, int status = 200);
};

// An HTTP or TLS server on 127.0.0.1 and a port the system picks. It records
// every request and answers from scripted routes (exact path match, any
// method), else from the default handler. Replies can be held back until the
// test releases them.
class LoopbackServer {
 public:
  using Handler = std::function<Reply(const RecordedRequest&)>;

  static std::unique_ptr<LoopbackServer> http();
  // Serves `certificate` (its PEM files must have been written).
  static std::unique_ptr<LoopbackServer> tls(const TestCertificate& certificate);
  ~LoopbackServer();

  int port() const { return port_; }
  bool isTls() const { return tls_; }
  // "http://127.0.0.1:<port>" or "https://...".
  std::string baseUrl(const std::string& host = "127.0.0.1") const;
  // "127.0.0.1:<port>", the form of a configured REST host.
  std::string hostAndPort(const std::string& host = "127.0.0.1") const;

  void route(const std::string& path, Handler handler);
  void route(const std::string& path, Reply reply);
  void setDefault(Handler handler);

  // While held, handlers wait before answering; release() lets them go.
  void hold();
  void release();
  // Blocks (with a real-time bound of minutes, for a loaded machine) until a
  // request has arrived at a held handler.
  bool waitForHeldRequest(double seconds = 120);

  std::vector<RecordedRequest> requests() const;
  size_t requestCount() const;
  std::optional<RecordedRequest> lastRequest() const;
  // Plain HTTP only: each connection's request head (request line and
  // header lines) byte for byte, in arrival order.
  std::vector<std::string> rawHeads() const;

 private:
  LoopbackServer() = default;
  void start();
  void startRelay(int innerPort);
  void relay(int client, int innerPort);

  std::unique_ptr<httplib::Server> server_;
  std::thread thread_;
  int port_ = 0;
  bool tls_ = false;

  mutable std::mutex mutex_;
  std::condition_variable cv_;
  std::vector<RecordedRequest> requests_;
  std::map<std::string, Handler> routes_;
  Handler default_;
  bool held_ = false;
  bool stopping_ = false;
  int waiting_ = 0;
  int relayFd_ = -1;
  int wakeFds_[2] = {-1, -1};  // a byte written wakes every relay at once to stop
  std::thread relayThread_;
  std::vector<std::thread> connectionThreads_;
  std::vector<std::string> rawHeads_;
};

}  // namespace qf::testing
