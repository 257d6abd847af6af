#pragma once

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "tests/support/net/LoopbackServer.h"

namespace qf::accountkit::test {

using qf::testing::RecordedRequest;
using qf::testing::Reply;

// The account service as the kit meets it: "open/time" serves a scripted
// clock, every other request is checked for the base parameters and its `TK`
// (the service's own reading of the signature) and answered from a script.
class AccountServiceServer {
 public:
  using Handler = std::function<Reply(const RecordedRequest&)>;

  AccountServiceServer(const qf::testing::TestCertificate& certificate, std::string salt);

  // "https://127.0.0.1:<port>/"
  std::string baseUrl() const;
  int port() const { return server_->port(); }

  // While held, every reply waits until release(); waitForHeldRequest()
  // blocks (real time, bounded) until a request is waiting.
  void hold() { server_->hold(); }
  void release() { server_->release(); }
  bool waitForHeldRequest(double seconds = 10) { return server_->waitForHeldRequest(seconds); }

  // Clock replies, used in order; afterwards {"stime": 1700000000.75}.
  void queueClock(Reply reply);
  void queueStime(const nlohmann::json& stime);

  // Exact path ("/SdkAccount/login"), or a prefix when it ends in "/*".
  void route(const std::string& path, Handler handler);
  void route(const std::string& path, const nlohmann::json& answer);
  // Not the account service's API (an image host on the same server): no checks.
  void plainRoute(const std::string& path, Handler handler);
  // Requests on this path are replays signed with an empty Q.
  void replayRoute(const std::string& path, Handler handler);

  std::vector<RecordedRequest> clockRequests() const;
  std::vector<RecordedRequest> operations() const;
  std::vector<RecordedRequest> operationsOn(const std::string& path) const;
  // Signature and base-parameter faults seen so far.
  std::vector<std::string> problems() const;
  std::vector<std::string> tkValues() const;
  std::vector<std::string> servedT() const;

  // The parameters of a request: query, form fields or multipart fields.
  static std::map<std::string, std::string> parameters(const RecordedRequest& request);
  // The path as sent on the wire (still escaped), without the query.
  static std::string wirePath(const RecordedRequest& request);

 private:
  Reply answer(const RecordedRequest& request);
  void check(const RecordedRequest& request, bool replay);

  std::string salt_;
  std::unique_ptr<qf::testing::LoopbackServer> server_;
  mutable std::mutex mutex_;
  std::deque<Reply> clock_;
  std::map<std::string, Handler> routes_;
  std::set<std::string> replayRoutes_;
  std::set<std::string> plainRoutes_;
  std::vector<std::string> problems_;
  std::vector<std::string> tk_;
  std::vector<std::string> servedT_;
};

}  // namespace qf::accountkit::test
