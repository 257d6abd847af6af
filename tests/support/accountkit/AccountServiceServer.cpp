/*
 * Plays the account service for tests and audits signed requests while answering them. Requests
 * land in answer(): the clock path is served from a queue or a default and its time is remembered,
 * while other paths go through check(), unless plain, and then to their handler. check()
 * recomputes the TK from the salt and the request and notes mismatches in a list, without changing
 * the reply. A client must therefore fetch the time before its first signed call. mutex_ guards
 * the routes, the clock queue and the recorded lists.
 */
#include "tests/support/accountkit/AccountServiceServer.h"

#include <cmath>

#include "platform/crypto/Crypto.h"

namespace qf::accountkit::test {
namespace {

// Each route with the one method the service takes it by; a route with a
// path suffix matches below it too.
const std::pair<const char*, const char*> kRouteMethods[] = {
    {"/SdkAccount/login", "POST"},
    {"/SdkAccount/clientSendCode", "GET"},
    {"/sdkAccount/sendEmailCode/version/3.0", "GET"},
    {"/SdkAccount/mobileShortRegAndLogin", "POST"},
    {"/SdkAccount/checkTk", "POST"},
    {"/oauth/appssosina", "GET"},
    {"/oauth/appsina", "GET"},
    {"/oauth/appssoweixin", "GET"},
    {"/oauth/appssoqq", "GET"},
    {"/oauth/appqq", "GET"},
    {"/oauth/appssogoogle", "GET"},
    {"/oauth/appssofacebook", "GET"},
    {"/oauth/apptwitter", "GET"},
    {"/SdkAccount/reg", "POST"},
    {"/sdkAccount/regUser/version/3.0", "POST"},
    {"/SdkAccount/getMsgChannel", "GET"},
    {"/SdkAccount/getCaptcha", "GET"},
    {"/SdkAccount/getUserByID", "GET"},
    {"/SdkAccount/getCountryArea", "GET"},
    {"/sdkAccount/getCountry", "GET"},
    {"/sdkAccount/getCurCountryInfo", "GET"},
    {"/sdkAccount/updateUserInfo", "GET"},
    {"/sdkAccount/uploadAvatar", "POST"},
    {"/SdkAccount/getArea", "GET"},
    {"/sdkAccount/checkMobileExists/mobile", "GET"},
    {"/sdkAccount/checkEmailExists/email", "GET"},
    {"/sdkAccount/getProtocol", "GET"},
    {"/Oauth/oauthBindQuorAndThird", "POST"},
    {"/Oauth/checkThirdUserHasBindQuor", "POST"},
    {"/Oauth/getThirdAccessTokenByCode", "POST"},
};

// A match must end at a slash or at the end of the path: /SdkAccount/getArea/1 finds getArea,
// /SdkAccount/getAreas does not. Null means the table has no such route.
const char* methodOf(const std::string& path) {
  for (const auto& [route, method] : kRouteMethods) {
    std::string_view r(route);
    if (path == r || (path.size() > r.size() && path.compare(0, r.size(), r) == 0 && path[r.size()] == '/'))
      return method;
  }
  return nullptr;
}

}  // namespace

AccountServiceServer::AccountServiceServer(const qf::testing::TestCertificate& certificate, std::string salt)
    : salt_(std::move(salt)), server_(qf::testing::LoopbackServer::tls(certificate)) {
  // The callback captures this, so the object must stay at its address while server_ can still
  // deliver requests.
  server_->setDefault([this](const RecordedRequest& request) { return answer(request); });
}

std::string AccountServiceServer::baseUrl() const { return server_->baseUrl() + "/"; }

// Each clock request takes one reply from the front; once the queue is empty, the default time
// answers again.
void AccountServiceServer::queueClock(Reply reply) {
  std::lock_guard<std::mutex> lock(mutex_);
  clock_.push_back(std::move(reply));
}

void AccountServiceServer::queueStime(const nlohmann::json& stime) { queueClock(Reply::json({{"stime", stime}})); }

void AccountServiceServer::route(const std::string& path, Handler handler) {
  std::lock_guard<std::mutex> lock(mutex_);
  routes_[path] = std::move(handler);
}

void AccountServiceServer::route(const std::string& path, const nlohmann::json& answer) {
  route(path, [answer](const RecordedRequest&) { return Reply::json(answer); });
}

// Plain paths skip check(), so they need no TK and add nothing to tk_ or problems_.
void AccountServiceServer::plainRoute(const std::string& path, Handler handler) {
  std::lock_guard<std::mutex> lock(mutex_);
  plainRoutes_.insert(path);
  routes_[path] = std::move(handler);
}

// For these paths check() takes Q as empty and stops after the TK tests, leaving method and base
// parameters unexamined.
void AccountServiceServer::replayRoute(const std::string& path, Handler handler) {
  std::lock_guard<std::mutex> lock(mutex_);
  replayRoutes_.insert(path);
  routes_[path] = std::move(handler);
}

std::string AccountServiceServer::wirePath(const RecordedRequest& request) {
  return request.target.substr(0, request.target.find('?'));
}

// File parts are left out, so an upload's bytes do not enter the signature. A form part replaces
// an entry of the same name in params, and the map supplies the sorted order that check() needs.
std::map<std::string, std::string> AccountServiceServer::parameters(const RecordedRequest& request) {
  std::map<std::string, std::string> out;
  for (const auto& [k, v] : request.params) out[k] = v;
  for (const auto& part : request.parts)
    if (part.fileName.empty()) out[part.name] = part.content;
  return out;
}

Reply AccountServiceServer::answer(const RecordedRequest& request) {
  if (request.path == "/open/time") {
    Reply reply = Reply::json({{"stime", 1700000000.75}});
    std::lock_guard<std::mutex> lock(mutex_);
    if (!clock_.empty()) {
      reply = clock_.front();
      clock_.pop_front();
    }
    // Parsing without exceptions lets a test queue a malformed body, which then records no time.
    auto parsed = nlohmann::json::parse(reply.body, nullptr, false);
    // The expected T is stime minus 10, cut toward zero: 1700000000.75 gives 1699999990, and 5.5
    // gives -4.
    if (reply.status == 200 && parsed.is_object() && parsed.contains("stime") && parsed["stime"].is_number())
      servedT_.push_back(std::to_string(static_cast<long long>(std::trunc(parsed["stime"].get<double>() - 10))));
    // The library does not count booleans as numbers, so they are handled apart: true is taken as
    // 1 and gives -9, false as 0 and gives -10.
    if (reply.status == 200 && parsed.is_object() && parsed.contains("stime") && parsed["stime"].is_boolean())
      servedT_.push_back(parsed["stime"].get<bool>() ? "-9" : "-10");
    return reply;
  }
  // The handler is copied under the lock but called after its release, so it may itself call
  // route() or queueClock() without deadlock.
  Handler handler;
  bool replay = false;
  bool plain = false;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = routes_.find(request.path);
    if (it == routes_.end()) {
      for (auto& [path, h] : routes_) {
        if (path.size() > 2 && path.compare(path.size() - 2, 2, "/*") == 0 &&
            request.path.compare(0, path.size() - 1, path, 0, path.size() - 1) == 0)
          handler = h;
      }
    } else {
      handler = it->second;
    }
    replay = replayRoutes_.count(request.path) > 0;
    plain = plainRoutes_.count(request.path) > 0;
  }
  // An unrouted request is audited too, since this comes before the test for a missing handler.
  if (!plain) check(request, replay);
  if (!handler) return Reply::json({{"status", 0}, {"errorCode", 404}, {"message", "no such route"}});
  return handler(request);
}

// The service's reading of `TK`: MD5(salt + T + Q) "." T, with Q the base
// address, the path as sent and the sorted, unescaped parameters.
void AccountServiceServer::check(const RecordedRequest& request, bool replay) {
  std::string tk = request.header("TK");
  auto params = parameters(request);
  std::string q;
  if (!replay) {
    std::string path = wirePath(request);
    // The base ends in a slash, so the path drops its leading one. No question mark is added: path
    // /x with lang=zh and version=3.0 ends in "xlang=zh&version=3.0".
    q = baseUrl() + path.substr(1);
    std::string query;
    for (const auto& [k, v] : params) query += (query.empty() ? "" : "&") + k + "=" + v;
    q += query;
  }
  std::lock_guard<std::mutex> lock(mutex_);
  // Recorded before it is judged, so mismatched values are covered by the fixture's log scan as
  // well.
  tk_.push_back(tk);
  auto dot = tk.find('.');
  std::string t = dot == std::string::npos ? "" : tk.substr(dot + 1);
  bool served = false;
  // Any time served so far counts, not just the latest, so a client may reuse one clock answer.
  for (const auto& s : servedT_) served = served || s == t;
  if (!served) problems_.push_back(request.path + ": TK carries a time the clock never served");
  // A TK without a dot fails both this test and the one above, giving two problems.
  if (dot == std::string::npos || tk.substr(0, dot) != platform::crypto::md5Hex(salt_ + t + q))
    problems_.push_back(request.path + ": TK does not match");
  if (replay) return;
  // Parameters are read from where the method puts them, so a route sent
  // with the wrong method cannot pass on merged query and form fields.
  const char* method = methodOf(request.path);
  if (!method) {
    problems_.push_back(request.path + ": no such route");
  } else if (request.method != method) {
    problems_.push_back(request.path + ": sent with " + request.method + " instead of " + method);
  } else if (std::string_view(method) == "GET" && (!request.body.empty() || !request.parts.empty())) {
    problems_.push_back(request.path + ": a GET with a body");
  } else if (std::string_view(method) == "POST" && request.target.find('?') != std::string::npos) {
    problems_.push_back(request.path + ": a POST with a query");
  }
  for (const char* key : {"clientip", "registService", "equipType", "equipID", "deviceid", "lang", "version"})
    if (!params.count(key)) problems_.push_back(request.path + ": base parameter missing: " + key);
  // The lookup adds an empty entry when version is absent, so that case reports two problems.
  if (params["version"] != "3.0") problems_.push_back(request.path + ": version is not 3.0");
}

std::vector<RecordedRequest> AccountServiceServer::clockRequests() const {
  std::vector<RecordedRequest> out;
  for (auto& r : server_->requests())
    if (r.path == "/open/time") out.push_back(r);
  return out;
}

// Leaves out only the clock, so plain and unrouted requests are included.
std::vector<RecordedRequest> AccountServiceServer::operations() const {
  std::vector<RecordedRequest> out;
  for (auto& r : server_->requests())
    if (r.path != "/open/time") out.push_back(r);
  return out;
}

std::vector<RecordedRequest> AccountServiceServer::operationsOn(const std::string& path) const {
  std::vector<RecordedRequest> out;
  for (auto& r : server_->requests())
    if (r.path == path) out.push_back(r);
  return out;
}

// The copy is made under the lock, so a caller can walk it while further requests add to the
// original.
std::vector<std::string> AccountServiceServer::problems() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return problems_;
}

// Holds one entry for each checked request, empty ones included; the fixture's TearDown skips
// those.
std::vector<std::string> AccountServiceServer::tkValues() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return tk_;
}

std::vector<std::string> AccountServiceServer::servedT() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return servedT_;
}

}  // namespace qf::accountkit::test
