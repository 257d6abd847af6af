// The client's hot network paths beside the raw libraries doing the same
// work on the same input: a signed GET (libcurl + nlohmann::json), reply
// decoding into models (nlohmann::json alone) and the response cache
// (OpenSSL 3DES-EDE3-ECB plus one file write and read). A pair whose two sides
// disagree on the result stops with an error instead of giving a time. The
// cookie jar's rows are set against each other instead: the same work into
// jars of different sizes.

#include <benchmark/benchmark.h>
#include <curl/curl.h>
#include <fcntl.h>
#include <openssl/evp.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "bench/BenchMain.h"
#include "bench/network/FloorServer.h"
#include "model/ZQRGHUser.h"
#include "model/ZQRModelMap.h"
#include "model/ZQRNetworkModel.h"
#include "model/ZQRResponsePage.h"
#include "network/RequestStatistics.h"
#include "network/ServerConfig.h"
#include "network/SessionSource.h"
#include "network/ZQRCacheDataManager.h"
#include "network/ZQRNetworkManager.h"
#include "network/ZQRNetworkRawResponse.h"
#include "platform/net/CookieJar.h"
#include "platform/net/HttpTransport.h"
#include "platform/runtime/RunLoop.h"
#include "platform/runtime/Sandbox.h"
#include "platform/settings/AppSettings.h"
#include "tests/support/net/CertificateFactory.h"
#include "tests/support/runtime/ScopedRuntime.h"

namespace {

using nlohmann::json;
using qf::model::ZQRModelClass;
using qf::model::ZQRModelMap;
using qf::network::ZQRNetworkManager;
using qf::model::ZQRNetworkModel;
using qf::platform::RunLoop;
namespace fs = std::filesystem;

// --- the world every pair shares ------------------------------------------------

struct BenchSession : qf::network::SessionSource {
  bool isUserLogin() const override { return true; }
  std::string ssoToken() const override { return "bench-token"; }
  std::string userId() const override { return "10086"; }
};

struct BenchServerConfig : qf::network::ServerConfig {
  std::string host;
  bool pinning = true;
  std::string restServerURL() const override { return host; }
  bool boolAuthSslCertificate() const override { return pinning; }
};

struct QuietStatistics : qf::network::RequestStatistics {
  void zqr_requestDurationWithUrl(const std::string&, double) override {}
};

const char* const kRequestPath = "api/product/detail/";
const json kRequestParameters = {{"version", "v1"}, {"productId", 20931}, {"channel", "app"}, {"pageNo", 1}};
const json kRequestReply = {{"result", 1},
                            {"code", 0},
                            {"message", "ok"},
                            {"data", {{"name", "bench user"}, {"created_at", "2026-03-01 09:30:00"}, {"meUser", true}}}};

struct World {
  qf::testing::ScopedRuntime runtime;
  std::shared_ptr<qf::platform::HttpTransport> transport = std::make_shared<qf::platform::HttpTransport>();
  std::shared_ptr<BenchServerConfig> config = std::make_shared<BenchServerConfig>();
  qf::testing::TestCertificate cert;
  std::unique_ptr<qf::bench::FloorServer> tls;
  std::unique_ptr<qf::bench::FloorServer> http;

  World() {
    RunLoop::resetMain(RunLoop::Mode::RealTime);
    ZQRNetworkManager::setTransport(transport);
    qf::network::setSessionSource(std::make_shared<BenchSession>());
    qf::network::setServerConfig(config);
    qf::network::setRequestStatistics(std::make_shared<QuietStatistics>());
    cert = qf::testing::CertificateFactory::selfSigned();
    qf::testing::CertificateFactory::write(cert, runtime.sandboxRoot() / "certs", "server");
    qf::platform::AppSettings settings = qf::platform::AppSettings::shared();
    settings.pinnedCertificate = cert.derFile.string();
    settings.secrets.responseCacheKeyParts = {"48207316", "95130742", "27684059"};
    qf::platform::AppSettings::setShared(settings);
    const std::string reply = qf::bench::cannedJsonReply(kRequestReply.dump());
    tls = std::make_unique<qf::bench::FloorServer>(reply, cert.certPem, cert.keyPem);
    http = std::make_unique<qf::bench::FloorServer>(reply);
  }
  ~World() {
    ZQRNetworkManager::setTransport(nullptr);
    transport.reset();
    qf::network::setSessionSource(nullptr);
    qf::network::setServerConfig(nullptr);
    qf::network::setRequestStatistics(nullptr);
  }

  void useServer(bool useTls) {
    config->pinning = useTls;
    config->host = (useTls ? tls : http)->hostAndPort();
  }
  qf::bench::FloorServer& server(bool useTls) { return useTls ? *tls : *http; }
};

World* world = nullptr;

// --- request core ----------------------------------------------------------------

// Sends `count` signed GETs through the request core and runs the main loop
// until every completion has come back. Returns the names the models hold.
std::vector<std::string> oursRequests(int count) {
  std::vector<std::string> names;
  int pending = count;
  for (int i = 0; i < count; ++i) {
    ZQRNetworkManager::getRequestWithUrl(
        kRequestPath, kRequestParameters, true, ZQRModelClass::of<qf::model::ZQRGHUser>(),
        [&](bool ok, std::shared_ptr<ZQRNetworkModel> object) {
          auto user = std::dynamic_pointer_cast<qf::model::ZQRGHUser>(object);
          names.push_back(ok && user && user->name ? *user->name : std::string("<failed>"));
          if (--pending == 0) RunLoop::main().quit();
        });
  }
  RunLoop::main().run();
  return names;
}

size_t collectBody(char* data, size_t size, size_t count, void* user) {
  static_cast<std::string*>(user)->append(data, size * count);
  return size * count;
}

// A built request's address with its query, and its header lines as the
// transport sends them (a cookie header when one is given).
std::string rawUrl(const qf::platform::HttpRequest& request) {
  return request.url + "?" + qf::platform::formEncode(request.formFields);
}

curl_slist* rawHeaders(const qf::platform::HttpRequest& request, const std::string& cookie = {}) {
  curl_slist* lines = nullptr;
  for (const auto& [name, value] : request.headers) {
    lines = curl_slist_append(lines, (value.empty() ? name + ";" : name + ": " + value).c_str());
  }
  if (!cookie.empty()) lines = curl_slist_append(lines, ("Cookie: " + cookie).c_str());
  return curl_slist_append(lines, "Expect:");
}

// The same request line and headers the client sends, on raw easy handles:
// a fresh connection and full handshake each time, the test certificate as
// the only trust anchor, the reply parsed with nlohmann::json.
class RawCurl {
 public:
  RawCurl(bool useTls, int handles) {
    auto built = ZQRNetworkManager::buildRequest("GET", kRequestPath, kRequestParameters, true);
    url_ = rawUrl(built.http);
    headers_ = rawHeaders(built.http);
    multi_ = curl_multi_init();
    bodies_.resize(static_cast<size_t>(handles));
    for (int i = 0; i < handles; ++i) {
      CURL* e = curl_easy_init();
      curl_easy_setopt(e, CURLOPT_URL, url_.c_str());
      curl_easy_setopt(e, CURLOPT_HTTPHEADER, headers_);
      curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
      curl_easy_setopt(e, CURLOPT_FORBID_REUSE, 1L);
      curl_easy_setopt(e, CURLOPT_FRESH_CONNECT, 1L);
      curl_easy_setopt(e, CURLOPT_SSL_SESSIONID_CACHE, 0L);
      curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, collectBody);
      curl_easy_setopt(e, CURLOPT_WRITEDATA, &bodies_[static_cast<size_t>(i)]);
      if (useTls) {
        curl_blob blob{const_cast<char*>(world->cert.certPem.data()), world->cert.certPem.size(), CURL_BLOB_COPY};
        curl_easy_setopt(e, CURLOPT_CAINFO_BLOB, &blob);
        curl_easy_setopt(e, CURLOPT_SSL_VERIFYPEER, 1L);
        curl_easy_setopt(e, CURLOPT_SSL_VERIFYHOST, 2L);
      }
      easies_.push_back(e);
    }
  }
  ~RawCurl() {
    for (CURL* e : easies_) curl_easy_cleanup(e);
    curl_multi_cleanup(multi_);
    curl_slist_free_all(headers_);
  }

  const std::string& url() const { return url_; }

  // Handle `index` sends another address and header list from now on; the
  // caller keeps both alive until after the transfer.
  void retarget(size_t index, const std::string& url, curl_slist* headers) {
    curl_easy_setopt(easies_[index], CURLOPT_URL, url.c_str());
    curl_easy_setopt(easies_[index], CURLOPT_HTTPHEADER, headers);
  }

  const std::string& body(size_t index) const { return bodies_[index]; }

  // All handles' requests, one at a time or together on the multi handle.
  void transfer() {
    for (auto& body : bodies_) body.clear();
    if (easies_.size() == 1) {
      curl_easy_perform(easies_[0]);
      return;
    }
    for (CURL* e : easies_) curl_multi_add_handle(multi_, e);
    int running = 1;
    while (running > 0) {
      curl_multi_perform(multi_, &running);
      if (running > 0) curl_multi_poll(multi_, nullptr, 0, 1000, nullptr);
    }
    for (CURL* e : easies_) curl_multi_remove_handle(multi_, e);
  }

  std::vector<std::string> run() {
    transfer();
    std::vector<std::string> names;
    for (const auto& body : bodies_) {
      json reply = json::parse(body, nullptr, false);
      const json* name = reply.is_object() ? ZQRModelMap::lookup(reply, "data.name") : nullptr;
      names.push_back(name && name->is_string() ? name->get<std::string>() : std::string("<failed>"));
    }
    return names;
  }

 private:
  std::string url_;
  curl_slist* headers_ = nullptr;
  CURLM* multi_ = nullptr;
  std::vector<CURL*> easies_;
  std::vector<std::string> bodies_;
};

// Both sides once, before timing: the same request target and the same result.
bool requestsAgree(benchmark::State& state, bool useTls, RawCurl& raw, int count) {
  auto& server = world->server(useTls);
  auto ours = oursRequests(count);
  auto oursTarget = server.lastTarget();
  auto rawNames = raw.run();
  auto rawTarget = server.lastTarget();
  if (ours != rawNames || ours.front() != kRequestReply["data"]["name"]) {
    state.SkipWithError("the request core and raw libcurl decoded different replies");
    return false;
  }
  if (oursTarget != rawTarget || oursTarget.empty()) {
    state.SkipWithError("the request core and raw libcurl sent different requests");
    return false;
  }
  return true;
}

void BM_Request_Ours(benchmark::State& state, bool useTls) {
  world->useServer(useTls);
  const int count = static_cast<int>(state.range(0));
  RawCurl raw(useTls, count);
  if (!requestsAgree(state, useTls, raw, count)) return;
  for (auto _ : state) benchmark::DoNotOptimize(oursRequests(count));
  state.SetItemsProcessed(state.iterations() * count);
}

void BM_Request_Raw(benchmark::State& state, bool useTls) {
  world->useServer(useTls);
  const int count = static_cast<int>(state.range(0));
  RawCurl raw(useTls, count);
  if (!requestsAgree(state, useTls, raw, count)) return;
  for (auto _ : state) benchmark::DoNotOptimize(raw.run());
  state.SetItemsProcessed(state.iterations() * count);
}

BENCHMARK_CAPTURE(BM_Request_Ours, plain, false)->Arg(1)->Arg(16)->UseRealTime()->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_Request_Raw, plain, false)->Arg(1)->Arg(16)->UseRealTime()->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_Request_Ours, tls, true)->Arg(1)->Arg(16)->UseRealTime()->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_Request_Raw, tls, true)->Arg(1)->Arg(16)->UseRealTime()->Unit(benchmark::kMicrosecond);
// The plain raw side once more under another name: how far these two land
// apart is how far a ratio moves in one run by chance alone.
BENCHMARK_CAPTURE(BM_Request_Raw, plain_again, false)->Arg(1)->UseRealTime()->Unit(benchmark::kMicrosecond);

// --- steps of the request core ------------------------------------------------------

// The transport alone: the built request through HttpTransport (multi
// handle driven by the main loop, completion posted to it) against one easy
// handle, neither decoding the reply. Their difference is what the transport
// costs.
void BM_Transport_Ours(benchmark::State& state) {
  world->useServer(false);
  auto built = ZQRNetworkManager::buildRequest("GET", kRequestPath, kRequestParameters, true);
  size_t bytes = 0;
  for (auto _ : state) {
    world->transport->send(built.http, [&](const qf::platform::HttpOutcome& outcome) {
      bytes = outcome.body.size();
      RunLoop::main().quit();
    });
    RunLoop::main().run();
  }
  if (bytes == 0) state.SkipWithError("the transport got no reply");
}

void BM_Transport_Raw(benchmark::State& state) {
  world->useServer(false);
  RawCurl raw(false, 1);
  for (auto _ : state) raw.transfer();
  if (raw.body(0).empty()) state.SkipWithError("the easy handle got no reply");
}

// What the main thread does before the transport: parameters, signature,
// headers and the URL.
void BM_RequestBuild(benchmark::State& state) {
  world->useServer(false);
  for (auto _ : state) {
    benchmark::DoNotOptimize(ZQRNetworkManager::buildRequest("GET", kRequestPath, kRequestParameters, true));
  }
}

// Raw easy handles doing, per request, the work the request core must do
// whatever carries it: the signed parameters, headers and URL built anew
// (the signature and the session's headers may change between requests),
// the cookies looked up, the reply read with its guards, the envelope and
// the model. One at a time and 16 in flight, like the plain rows: ours
// against it is what the transport and the main loop add; it against the
// plain raw side is what that work costs.
void BM_CoreWork_Raw(benchmark::State& state) {
  world->useServer(false);
  const size_t count = static_cast<size_t>(state.range(0));
  RawCurl raw(false, static_cast<int>(count));
  std::vector<std::string> urls(count);
  std::vector<curl_slist*> headers(count);
  size_t decoded = 0, wrong = 0;
  for (auto _ : state) {
    for (size_t i = 0; i < count; ++i) {
      auto built = ZQRNetworkManager::buildRequest("GET", kRequestPath, kRequestParameters, true);
      urls[i] = rawUrl(built.http);
      headers[i] = rawHeaders(built.http, built.http.cookies->cookieHeaderForUrl(urls[i], 0));
      raw.retarget(i, urls[i], headers[i]);
    }
    raw.transfer();
    for (size_t i = 0; i < count; ++i) {
      curl_slist_free_all(headers[i]);
      const std::string& body = raw.body(i);
      qf::network::ZQRError error;
      auto reply = ZQRNetworkManager::decodeReply(std::vector<uint8_t>(body.begin(), body.end()),
                                                  std::string("application/json"), &error);
      if (!reply) {
        ++wrong;
        continue;
      }
      ZQRNetworkManager::handleResponseObject(
          std::move(*reply), ZQRModelClass::of<qf::model::ZQRGHUser>(),
          [&](bool ok, std::shared_ptr<ZQRNetworkModel> object) {
            auto user = std::dynamic_pointer_cast<qf::model::ZQRGHUser>(object);
            if (ok && user && user->name && *user->name == kRequestReply["data"]["name"]) ++decoded;
            else ++wrong;
          });
    }
  }
  if (wrong > 0 || decoded == 0) state.SkipWithError("the raw side with the core's work decoded another reply");
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(count));
}

BENCHMARK(BM_Transport_Ours)->UseRealTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Transport_Raw)->UseRealTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RequestBuild)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CoreWork_Raw)->Arg(1)->Arg(16)->UseRealTime()->Unit(benchmark::kMicrosecond);

// --- model decoding ----------------------------------------------------------------

class BenchProductDetail : public ZQRNetworkModel {
 public:
  std::string riskRank;
  std::string productProperties;
  double minPurchaseAmount = 0;
  double stepAmount = 0;
  std::optional<double> maxPurchaseAmount;

 protected:
  void describe(ZQRModelMap& map) override {
    ZQRNetworkModel::describe(map);
    map.beginClass();
    map.field("riskRank", riskRank);
    map.field("productProperties", productProperties);
    map.field("minPurchaseAmount", minPurchaseAmount);
    map.field("stepAmount", stepAmount);
    map.field("maxPurchaseAmount", maxPurchaseAmount);
  }
};

class BenchProduct : public ZQRNetworkModel {
 public:
  enum Status { OnSale = 0, SoldOut = 1, Closed = 2 };
  int64_t productId = 0;
  std::string productName;
  std::string productCode;
  double annualRate = 0;
  std::optional<double> userAnnualRate;
  int productLevel = 0;
  bool isNew = false;
  Status status = OnSale;
  std::optional<qf::foundation::Date> startDate;
  std::optional<qf::foundation::Date> endDate;
  std::optional<std::string> issuer;
  std::optional<BenchProductDetail> detail;

 protected:
  void describe(ZQRModelMap& map) override {
    ZQRNetworkModel::describe(map);
    map.beginClass();
    map.field("productId", productId);
    map.field("productName", productName);
    map.field("productCode", productCode);
    map.field("annualRate", annualRate);
    map.field("userAnnualRate", userAnnualRate);
    map.field("productLevel", productLevel);
    map.field("isNew", isNew);
    map.valueMap<Status>("status", status, {{"onSale", OnSale}, {"soldOut", SoldOut}, {"closed", Closed}});
    map.date("startDate", startDate);
    map.date("endDate", endDate);
    map.field("issuer", issuer, "issuerInfo.name");
    map.model("detail", detail);
  }
};

using BenchProductPage = qf::model::ZQRResponsePage<BenchProduct>;

// Appends rather than "text" + to_string, which GCC 12 at -O3 warns about
// (a -Wrestrict false positive).
std::string numbered(const char* prefix, int n, const char* suffix = "") {
  std::string text(prefix);
  text += std::to_string(n);
  text += suffix;
  return text;
}

json productItem(int i) {
  char start[32];
  char end[32];
  std::snprintf(start, sizeof start, "2026-%02d-%02d 09:30:00", i % 12 + 1, i % 28 + 1);
  std::snprintf(end, sizeof end, "2027-%02d-%02d 15:00:00", (i + 5) % 12 + 1, (i + 3) % 28 + 1);
  return {{"productId", 20000 + i},
          {"productName", numbered("稳健理财 ", i, " 号")},
          {"productCode", numbered("QF", 900100 + i)},
          {"annualRate", numbered("4.", 10 + i)},
          {"userAnnualRate", 4.35 + i / 100.0},
          {"productLevel", i % 5},
          {"isNew", i % 3 == 0},
          {"status", i % 4 == 0 ? "soldOut" : "onSale"},
          {"startDate", start},
          {"endDate", end},
          {"issuerInfo", {{"name", numbered("Qorfinity Asset ", i % 4)}, {"rating", "AAA"}}},
          {"detail",
           {{"riskRank", numbered("R", i % 5 + 1)},
            {"productProperties", "fixed"},
            {"minPurchaseAmount", 1000},
            {"stepAmount", "100.00"},
            {"maxPurchaseAmount", nullptr},
            {"tags", {"hot", "new"}}}}};
}

std::string productListReply() {
  json list = json::array();
  for (int i = 0; i < 20; ++i) list.push_back(productItem(i));
  json reply = {{"result", 1},
                {"code", 0},
                {"message", "ok"},
                {"data",
                 {{"totalCount", 137},
                  {"totalPageCount", 7},
                  {"pageSize", 20},
                  {"currentPageNo", 1},
                  {"nextPage", 2},
                  {"lastPage", false},
                  {"dataList", list}}}};
  return reply.dump();
}

// The reply's bytes and content type as the transport hands them to the
// request core, taken as its completion takes them: the guarded read of the
// bytes, then the moved reply into the envelope and the page model.
const std::optional<std::string> kReplyContentType("application/json");

std::shared_ptr<BenchProductPage> oursDecode(const std::vector<uint8_t>& body) {
  std::shared_ptr<BenchProductPage> page;
  qf::network::ZQRError error;
  auto decoded = ZQRNetworkManager::decodeReply(body, kReplyContentType, &error);
  if (!decoded) return page;
  json reply = std::move(*decoded);
  ZQRNetworkManager::handleResponseObject(std::move(reply), ZQRModelClass::of<BenchProductPage>(),
                                          [&](bool ok, std::shared_ptr<ZQRNetworkModel> object) {
                                            if (ok) page = std::dynamic_pointer_cast<BenchProductPage>(object);
                                          });
  return page;
}

bool decodingAgrees(benchmark::State& state, const std::string& bytes) {
  auto page = oursDecode(std::vector<uint8_t>(bytes.begin(), bytes.end()));
  json raw = json::parse(bytes);
  const json& list = raw["data"]["dataList"];
  bool same = page && page->dataList() && page->dataList()->size() == list.size();
  for (size_t i = 0; same && i < list.size(); ++i) {
    const BenchProduct& item = (*page->dataList())[i];
    std::string endText = list[i]["endDate"].get<std::string>();
    same = item.productName == list[i]["productName"] && item.productId == list[i]["productId"] && item.endDate &&
           qf::foundation::DateText::writeModelDate(*item.endDate) == endText && item.detail &&
           item.detail->riskRank == list[i]["detail"]["riskRank"] && item.issuer == list[i]["issuerInfo"]["name"];
  }
  if (!same) state.SkipWithError("the model mapping and the bare parse disagree");
  return same;
}

void BM_ModelDecode_Ours(benchmark::State& state) {
  const std::string bytes = productListReply();
  if (!decodingAgrees(state, bytes)) return;
  const std::vector<uint8_t> body(bytes.begin(), bytes.end());
  for (auto _ : state) benchmark::DoNotOptimize(oursDecode(body));
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(bytes.size()));
}

void BM_ModelDecode_Raw(benchmark::State& state) {
  const std::string bytes = productListReply();
  if (!decodingAgrees(state, bytes)) return;
  const std::vector<uint8_t> body(bytes.begin(), bytes.end());
  for (auto _ : state) benchmark::DoNotOptimize(json::parse(body));
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(bytes.size()));
}

BENCHMARK(BM_ModelDecode_Ours)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ModelDecode_Raw)->Unit(benchmark::kMicrosecond);

// The list row cut into its steps. Every iteration runs one side's whole
// path and reports the time of one step alone, read off the steady clock
// (one benchmark per step, a fixed count of passes). Ours takes the steps
// handleResponseObject takes, in its order: the guarded read (content type,
// blank check, the parse with its depth guard), the envelope on the moved
// reply, the page model made and filled, then the reply's value and the page
// freed. The raw side: the bare parse and its value freed.
enum class DecodeStep { Parse, Envelope, Mapping, ReplyFreed, PageFreed };

using StepClock = std::chrono::steady_clock;

double lap(StepClock::time_point& mark) {
  const auto now = StepClock::now();
  const double seconds = std::chrono::duration<double>(now - mark).count();
  mark = now;
  return seconds;
}

void BM_ModelDecodeStep_Ours(benchmark::State& state, DecodeStep step) {
  const std::string bytes = productListReply();
  if (!decodingAgrees(state, bytes)) return;
  const std::vector<uint8_t> body(bytes.begin(), bytes.end());
  const ZQRModelClass pageClass = ZQRModelClass::of<BenchProductPage>();
  size_t wrong = 0;
  for (auto _ : state) {
    double seconds[5] = {};
    auto mark = StepClock::now();
    qf::network::ZQRError error;
    auto decoded = ZQRNetworkManager::decodeReply(body, kReplyContentType, &error);
    seconds[0] = lap(mark);
    auto reply = decoded ? qf::network::ZQRNetworkRawResponse::initWithResponseObject(std::move(*decoded))
                         : std::nullopt;
    seconds[1] = lap(mark);
    std::shared_ptr<ZQRNetworkModel> page = pageClass.make();
    if (!reply || !reply->isValid() || reply->result() != 1 || !page->initWithDictionary(reply->data())) ++wrong;
    seconds[2] = lap(mark);
    reply.reset();
    decoded.reset();
    seconds[3] = lap(mark);
    page.reset();
    seconds[4] = lap(mark);
    state.SetIterationTime(seconds[static_cast<int>(step)]);
  }
  if (wrong > 0) state.SkipWithError("a step of the request core's decoding failed");
}

void BM_ModelDecodeStep_Raw(benchmark::State& state, DecodeStep step) {
  const std::string bytes = productListReply();
  if (!decodingAgrees(state, bytes)) return;
  const std::vector<uint8_t> body(bytes.begin(), bytes.end());
  for (auto _ : state) {
    double seconds[2] = {};
    auto mark = StepClock::now();
    std::optional<json> value = json::parse(body);
    seconds[0] = lap(mark);
    value.reset();
    seconds[1] = lap(mark);
    state.SetIterationTime(seconds[step == DecodeStep::Parse ? 0 : 1]);
  }
}

// A fixed count: the time a run takes is the whole path's, not the step's.
// CI's short pass, which only checks that the steps still agree, asks for
// fewer through QORFINITY_BENCH_STEP_PASSES.
int stepPasses() {
  if (const char* text = std::getenv("QORFINITY_BENCH_STEP_PASSES")) {
    const int passes = std::atoi(text);
    if (passes > 0) return passes;
  }
  return 2000;
}
const int kStepPasses = stepPasses();
BENCHMARK_CAPTURE(BM_ModelDecodeStep_Ours, parse, DecodeStep::Parse)->UseManualTime()->Iterations(kStepPasses)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_ModelDecodeStep_Ours, envelope, DecodeStep::Envelope)->UseManualTime()->Iterations(kStepPasses)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_ModelDecodeStep_Ours, mapping, DecodeStep::Mapping)->UseManualTime()->Iterations(kStepPasses)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_ModelDecodeStep_Ours, reply_freed, DecodeStep::ReplyFreed)->UseManualTime()->Iterations(kStepPasses)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_ModelDecodeStep_Ours, page_freed, DecodeStep::PageFreed)->UseManualTime()->Iterations(kStepPasses)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_ModelDecodeStep_Raw, parse, DecodeStep::Parse)->UseManualTime()->Iterations(kStepPasses)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_ModelDecodeStep_Raw, reply_freed, DecodeStep::ReplyFreed)->UseManualTime()->Iterations(kStepPasses)->Unit(benchmark::kMicrosecond);

// --- response cache ------------------------------------------------------------------

// A cached page of about `bytes` once serialised.
json cachedValue(size_t bytes) {
  json value = {{"page", "wealth"}, {"list", json::array()}};
  for (int i = 0; value.dump(2).size() < bytes; ++i) {
    for (int j = 0; j < 16; ++j) value["list"].push_back(productItem(i * 16 + j));
  }
  return value;
}

std::vector<uint8_t> rawDes3(const std::vector<uint8_t>& key, const std::vector<uint8_t>& in, bool encrypt) {
  EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
  std::vector<uint8_t> out(in.size() + 8);
  int len = 0;
  int tail = 0;
  bool ok = EVP_CipherInit_ex(ctx, EVP_des_ede3_ecb(), nullptr, key.data(), nullptr, encrypt ? 1 : 0) == 1 &&
            EVP_CipherUpdate(ctx, out.data(), &len, in.data(), static_cast<int>(in.size())) == 1 &&
            EVP_CipherFinal_ex(ctx, out.data() + len, &tail) == 1;
  EVP_CIPHER_CTX_free(ctx);
  out.resize(ok ? static_cast<size_t>(len + tail) : 0);
  return out;
}

std::vector<uint8_t> cacheKey() {
  const auto& parts = qf::platform::AppSettings::shared().secrets.responseCacheKeyParts;
  std::string joined = parts[0] + parts[1] + parts[2];
  return {joined.begin(), joined.end()};
}

fs::path rawCacheFile() { return qf::platform::Sandbox::shared().caches() / "raw-bench"; }

// Serialises as the cache stores it (pretty-printed), encrypts, writes, reads
// back, decrypts and parses; returns the decrypted bytes and leaves the
// cipher text in `cipher`.
std::vector<uint8_t> rawCacheRound(const std::vector<uint8_t>& key, const json& value, std::vector<uint8_t>* cipher,
                                   json* loaded) {
  const std::string text = value.dump(2);
  *cipher = rawDes3(key, std::vector<uint8_t>(text.begin(), text.end()), true);
  const std::string path = rawCacheFile().string();
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0 || ::write(fd, cipher->data(), cipher->size()) != static_cast<ssize_t>(cipher->size())) return {};
  ::close(fd);
  std::vector<uint8_t> read(cipher->size());
  fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0 || ::read(fd, read.data(), read.size()) != static_cast<ssize_t>(read.size())) return {};
  ::close(fd);
  auto plain = rawDes3(key, read, false);
  *loaded = json::parse(plain);
  return plain;
}

std::optional<json> oursCacheRound(const json& value) {
  qf::network::ZQRCacheDataManager::saveData(value, qf::network::ZQRCacheDataManager::kHomeModel);
  return qf::network::ZQRCacheDataManager::loadData(qf::network::ZQRCacheDataManager::kHomeModel);
}

bool cacheAgrees(benchmark::State& state, const json& value) {
  auto loaded = oursCacheRound(value);
  std::string text = value.dump(2);
  std::vector<uint8_t> plain(text.begin(), text.end());
  std::vector<uint8_t> cipher;
  json rawLoaded;
  auto decrypted = rawCacheRound(cacheKey(), value, &cipher, &rawLoaded);
  std::ifstream in(qf::platform::Sandbox::shared().caches() / "DataCache" /
                     std::string(qf::network::ZQRCacheDataManager::kHomeModel),
                 std::ios::binary);
  std::vector<uint8_t> stored((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (!loaded || *loaded != value || rawLoaded != value || decrypted != plain || stored != cipher) {
    state.SkipWithError("the response cache and raw OpenSSL disagree on the stored or loaded bytes");
    return false;
  }
  return true;
}

void BM_Cache_Ours(benchmark::State& state) {
  const json value = cachedValue(static_cast<size_t>(state.range(0)));
  if (!cacheAgrees(state, value)) return;
  for (auto _ : state) benchmark::DoNotOptimize(oursCacheRound(value));
}

void BM_Cache_Raw(benchmark::State& state) {
  const json value = cachedValue(static_cast<size_t>(state.range(0)));
  if (!cacheAgrees(state, value)) return;
  const auto key = cacheKey();
  std::vector<uint8_t> cipher;
  json loaded;
  for (auto _ : state) benchmark::DoNotOptimize(rawCacheRound(key, value, &cipher, &loaded));
}

BENCHMARK(BM_Cache_Ours)->Arg(64 << 10)->Arg(1 << 20)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Cache_Raw)->Arg(64 << 10)->Arg(1 << 20)->Unit(benchmark::kMicrosecond);

// --- the cookie jar --------------------------------------------------------------------

// A jar that was handed `held` cookies over sites of 150 each (it keeps
// 3,000 at most, the least recently used going first).
void fillJar(qf::platform::CookieJar& jar, int held) {
  for (int i = 0; i < held; ++i) {
    jar.setCookieFromHeader(numbered("https://site", i / 150, ".com/"), numbered("c", i, "=1; Max-Age=3600"), 0);
  }
}

// One Set-Cookie into a jar that was handed range(0) cookies, replacing one
// it holds, and one new that makes it evict: the same whatever the jar's size.
void BM_CookieSet_Ours(benchmark::State& state) {
  qf::platform::CookieJar jar;
  fillJar(jar, static_cast<int>(state.range(0)));
  int i = 0;
  for (auto _ : state) {
    jar.setCookieFromHeader("https://api.example.org/", numbered("session=", i), 0);
    jar.setCookieFromHeader("https://api.example.org/", numbered("n", i++ % 400, "=1"), 0);
  }
  if (!jar.cookieNamed("session")) state.SkipWithError("the jar lost the session cookie");
}

// The Cookie header for a request, from a jar that was handed range(0).
void BM_CookieHeader_Ours(benchmark::State& state) {
  qf::platform::CookieJar jar;
  fillJar(jar, static_cast<int>(state.range(0)));
  for (int i = 0; i < 20; ++i) jar.setCookieFromHeader("https://api.example.org/", numbered("k", i, "=v"), 0);
  size_t bytes = 0;
  for (auto _ : state) bytes = jar.cookieHeaderForUrl("https://api.example.org/x", 0).size();
  if (bytes == 0) state.SkipWithError("no cookie for the request");
}

// One reply that sets 10,000 short cookies into an empty jar.
void BM_CookieReply_Ours(benchmark::State& state) {
  std::vector<std::string> lines;
  for (int i = 0; i < 10000; ++i) lines.push_back(numbered("c", i, "=1; Path=/"));
  for (auto _ : state) {
    qf::platform::CookieJar jar;
    for (const auto& line : lines) jar.setCookieFromHeader("https://api.example.org/", line, 0);
    benchmark::DoNotOptimize(jar);
  }
}

BENCHMARK(BM_CookieSet_Ours)->Arg(100)->Arg(3000)->Arg(50000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CookieHeader_Ours)->Arg(100)->Arg(3000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CookieReply_Ours)->Unit(benchmark::kMillisecond);

// --- the floor ------------------------------------------------------------------------

double medianOf(std::vector<double> values) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

// Once per run, on standard error: what one plain-http request costs this
// machine against the floor server, from raw libcurl in this process and
// from the curl command line (one process, a new connection per address, as
// the server closes each), so a reader sees the raw side is not slowed.
void printFloor() {
  world->useServer(false);
  RawCurl raw(false, 1);
  std::vector<double> inProcess;
  for (int i = 0; i < 300; ++i) {
    auto start = std::chrono::steady_clock::now();
    benchmark::DoNotOptimize(raw.run());
    inProcess.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count());
  }
  std::string command = "curl -s -w '%{time_total}\\n'";
  for (int i = 0; i < 200; ++i) command += " -o /dev/null '" + raw.url() + "'";
  command += " 2>/dev/null";
  std::vector<double> cli;
  if (FILE* pipe = ::popen(command.c_str(), "r")) {
    char line[64];
    while (std::fgets(line, sizeof line, pipe)) cli.push_back(std::strtod(line, nullptr) * 1e6);
    ::pclose(pipe);
  }
  if (cli.empty()) {
    std::fprintf(stderr, "floor: raw libcurl %.0f us per plain-http request; curl(1) gave no timings\n",
                 medianOf(inProcess));
  } else {
    std::fprintf(stderr, "floor: raw libcurl %.0f us per plain-http request; curl(1) %.0f us (median of %zu)\n",
                 medianOf(inProcess), medianOf(cli), cli.size());
  }
}

}  // namespace

int main(int argc, char** argv) { return runBenchmarks(argc, argv, world, printFloor); }
