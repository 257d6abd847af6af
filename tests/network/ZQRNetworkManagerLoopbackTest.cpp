#include <gtest/gtest.h>

#include <fstream>

#include "model/ZQRGHUser.h"
#include "model/ZQRMinePostModel.h"
#include "network/ZQRNetworkManager.h"
#include "platform/net/HttpTransport.h"
#include "platform/crypto/Crypto.h"
#include "platform/runtime/RunLoop.h"
#include "platform/runtime/Sandbox.h"
#include "tests/support/net/NetworkCoreFixture.h"

namespace qf::network {
namespace {

using nlohmann::json;
using qf::testing::CertificateFactory;
using qf::testing::LoopbackServer;
using qf::testing::Reply;
using testing::NetworkCoreFixture;
using testing::Result;
namespace fs = std::filesystem;

class ZQRNetworkManagerLoopbackTest : public NetworkCoreFixture {
 protected:
  Result get(const std::string& path, const json& parameters = nullptr, bool sign = false,
             model::ZQRModelClass modelClass = model::ZQRModelClass::of<model::ZQRGHUser>()) {
    Result result;
    ZQRNetworkManager::getRequestWithUrl(path, parameters, sign, modelClass, result.completion());
    EXPECT_TRUE(waitFor(result));
    return result;
  }
  Result post(const std::string& path, const json& parameters = nullptr, bool sign = false) {
    Result result;
    ZQRNetworkManager::postRequestWithUrl(path, parameters, sign, model::ZQRModelClass::of<model::ZQRGHUser>(), result.completion());
    EXPECT_TRUE(waitFor(result));
    return result;
  }
};

TEST_F(ZQRNetworkManagerLoopbackTest, FixedHeadersOverTls) {
  auto& server = restServer();
  Result r = get("api/headers/");
  EXPECT_TRUE(r.success);
  auto seen = server.lastRequest().value();
  EXPECT_TRUE(seen.tls);
  EXPECT_EQ(seen.header("Content-Type"), "application/x-www-form-urlencoded; charset=utf-8");
  EXPECT_EQ(seen.header("Accept"), "application/json");
  EXPECT_EQ(seen.header("User-Agent"), "QorfinityTradeIOS/1.0.0");
  for (const char* conditional : {"If-Modified-Since", "If-None-Match", "Cookie"}) {
    EXPECT_FALSE(seen.hasHeader(conditional)) << conditional;
  }

  session_->loggedIn = true;
  session_->token = "tok";
  session_->uid = "7";
  get("api/headers/");
  std::string extensions = server.lastRequest()->header("Extensions");
  EXPECT_TRUE(extensions == "token=tok&uid=7" || extensions == "uid=7&token=tok") << extensions;
}

#ifdef QORFINITY_DEVELOPER_TOOLS
TEST_F(ZQRNetworkManagerLoopbackTest, LoggedOutRequestCarriesAnEmptyExtensionsHeader) {
  config_->pinning = false;  // plain http, so the raw head can be read
  auto& server = addServer(LoopbackServer::http());
  config_->host = server.hostAndPort();
  EXPECT_TRUE(get("api/headers/").success);
  ASSERT_EQ(server.rawHeads().size(), 1u);
  EXPECT_NE(server.rawHeads()[0].find("\r\nExtensions:\r\n"), std::string::npos) << server.rawHeads()[0];
}
#endif

TEST_F(ZQRNetworkManagerLoopbackTest, SsoCookieOnlyOnTransferPathsWithAToken) {
  auto& server = restServer();
  struct Case {
    bool loggedIn;
    const char* path;
    const char* cookie;
  };
  const Case cases[] = {{true, "transfer/list/", "sso_tk=tok"},
                        {true, "x/transfer/list/", ""},
                        {true, "api/list/", ""},
                        {false, "transfer/list/", ""}};
  for (const auto& c : cases) {
    session_->loggedIn = c.loggedIn;
    session_->token = "tok";
    EXPECT_TRUE(get(c.path).success) << c.path;
    EXPECT_EQ(server.lastRequest()->header("Cookie"), c.cookie) << c.path;
    EXPECT_EQ(server.lastRequest()->path, std::string("/") + c.path);
  }
}

TEST_F(ZQRNetworkManagerLoopbackTest, ParametersArriveAsDecodedSets) {
  auto& server = restServer();
  json params = {{"version", "v1"}, {"pageNo", 2}, {"name", "王 &="}, {"rate", 0.5}, {"on", true}};
  std::map<std::string, std::string> expected{{"version", "v1"}, {"pageNo", "2"}, {"name", "王 &="}, {"rate", "0.5"}, {"on", "1"}};

  get("api/q/", params);
  EXPECT_EQ(server.lastRequest()->method, "GET");
  EXPECT_EQ(server.lastRequest()->paramMap(), expected);

  get("api/q/", params, true);
  expected["appKey"] = *ZQRNetworkManager::makeAppKey(params);
  EXPECT_EQ(server.lastRequest()->paramMap(), expected);

  post("api/p/", params, true);
  EXPECT_EQ(server.lastRequest()->method, "POST");
  EXPECT_EQ(server.lastRequest()->target, "/api/p/");
  EXPECT_EQ(server.lastRequest()->paramMap(), expected);

  post("api/p/", {{"projectProperties", ""}}, true);
  EXPECT_EQ(server.lastRequest()->paramMap(), (std::map<std::string, std::string>{{"projectProperties", ""}}));

  Result rest;
  ZQRNetworkManager::restGetRequestWithUrl("api/app/riskRate/", json::array({"v1", "a/b c", 12}),
                                           model::ZQRModelClass::of<model::ZQRGHUser>(), rest.completion());
  ASSERT_TRUE(waitFor(rest));
  EXPECT_EQ(server.lastRequest()->target, "/api/app/riskRate/v1/a%2Fb%20c/12");
  EXPECT_TRUE(server.lastRequest()->params.empty());
}

TEST_F(ZQRNetworkManagerLoopbackTest, ReplyOutcomes) {
  auto& server = restServer();
  std::string deep(100000, '[');
  deep += std::string(100000, ']');
  std::string deepData = R"({"result":1,"data":{"a":)" + std::string(100000, '[') + std::string(100000, ']') + "}}";
  std::string shallowData = R"({"result":1,"data":{"a":)" + std::string(500, '[') + std::string(500, ']') + "}}";
  struct Case {
    const char* name;
    Reply reply;
    bool success;
    int64_t code;
    const char* message;
  };
  const Case cases[] = {
      {"only_result", Reply::text(R"({"result":1})", "application/json"), true, 0, ""},
      {"mapped", Reply::text(R"({"result":1,"data":{"name":"n"}})", "text/plain; charset=utf-8"), true, 0, ""},
      {"status_500_valid", Reply::text(R"({"result":1})", "application/json", 500), false, 1, "网络连接失败，请稍后重试"},
      {"html", Reply::text(R"({"result":1})", "text/html"), false, 1, "网络连接失败，请稍后重试"},
      {"not_json", Reply::text("<html>", "text/plain"), false, 1, "网络连接失败，请稍后重试"},
      {"truncated", Reply::text(R"({"result":1,"data":{)", "application/json"), false, 1, "网络连接失败，请稍后重试"},
      {"bad_utf8", Reply::text("{\"result\":0,\"message\":\"\xff\xfe\"}", "application/json"), false, 1,
       "网络连接失败，请稍后重试"},
      {"empty", Reply::text("", "application/json"), false, 2, "服务异常，请一会再试"},
      {"array", Reply::text("[1]", "text/json"), false, 2, "服务异常，请一会再试"},
      {"deep", Reply::text(deep, "application/json"), false, 1, "网络连接失败，请稍后重试"},
      {"deep_data", Reply::text(deepData, "application/json"), false, 1, "网络连接失败，请稍后重试"},
      {"nested_within_bounds", Reply::text(shallowData, "application/json"), true, 0, ""},
      {"brackets_inside_text", Reply::text(R"({"result":1,"data":{"name":")" + std::string(1000, '[') + R"(\"["}})",
                                           "application/json"), true, 0, ""},
      {"huge_result", Reply::text(R"({"result":123456789012345678901234567890})", "application/json"), false, 2,
       "服务异常，请一会再试"},
      {"expired_login", Reply::text(R"({"result":0,"code":1014})", "text/javascript"), false, 1014, "长时间未登录，请重新登录"},
      {"empty_message", Reply::text(R"({"result":0,"code":1014,"message":""})", "application/json"), false, 1014, ""},
      {"data_wrong_kind", Reply::text(R"({"result":1,"code":9,"message":"m","data":5})", "application/json"), false, 9, "m"},
      {"nested_wrong_kind", Reply::text(R"({"result":1,"data":{"name":{"x":1}}})", "application/json"), true, 0, ""},
  };
  for (const auto& c : cases) {
    server.route("/api/outcome/", c.reply);
    Result r = get("api/outcome/");
    EXPECT_EQ(r.calls, 1) << c.name;
    EXPECT_EQ(r.success, c.success) << c.name;
    if (c.success) continue;
    ASSERT_NE(r.error(), nullptr) << c.name;
    EXPECT_EQ(r.error()->code(), c.code) << c.name;
    EXPECT_EQ(r.error()->message(), c.message) << c.name;
  }
}

TEST_F(ZQRNetworkManagerLoopbackTest, ReplyPastTheMemoryLimitIsRefused) {
  auto& server = restServer();
  const std::string filler(platform::kHttpMaxBodyBytes, 'a');
  server.route("/api/huge/", Reply::text(R"({"result":1,"message":")" + filler + R"("})", "application/json"));
  Result r = get("api/huge/");
  EXPECT_EQ(r.calls, 1);
  EXPECT_FALSE(r.success);
  ASSERT_NE(r.error(), nullptr);
  EXPECT_EQ(r.error()->code(), 1);
  ASSERT_TRUE(r.error()->error());
  EXPECT_EQ(r.error()->error()->code, platform::kHttpErrorTooLarge);
}

// The token goes out in the extensions header and the session cookie: one
// holding a control byte fails the request before anything is sent.
TEST_F(ZQRNetworkManagerLoopbackTest, ATokenHoldingAControlByteFailsTheRequestUnsent) {
  auto& server = restServer();
  session_->loggedIn = true;
  for (const char* token : {"tok\r\nX-Injected: 1", "TOK\x01" "EN\x7fX", "tok\x1f"}) {
    SCOPED_TRACE(::testing::PrintToString(std::string(token)));
    session_->token = token;
    Result r = get("api/x/");
    ASSERT_FALSE(r.success);
    EXPECT_EQ(r.error()->code(), 1);
    ASSERT_TRUE(r.error()->error());
    EXPECT_NE(r.error()->error()->description.find("control byte"), std::string::npos);
  }
  EXPECT_EQ(server.requestCount(), 0u);
}

TEST_F(ZQRNetworkManagerLoopbackTest, CompletionRunsOnceOnTheMainQueueNeverInsideTheCall) {
  auto& server = restServer();
  std::vector<std::function<std::shared_ptr<ZQRNetworkTask>(ZQRCompletion)>> starts = {
      [](ZQRCompletion c) { return ZQRNetworkManager::getRequestWithUrl("api/ok/", nullptr, false, {}, c); },
      [](ZQRCompletion c) { return ZQRNetworkManager::postRequestWithUrl("api/ok/", nullptr, false, {}, c); },
      [](ZQRCompletion c) {
        return ZQRNetworkManager::restGetRequestWithUrl("api/r/", json::array({".."}), {}, c);
      },
      [this](ZQRCompletion c) {
        setSettings([](platform::AppSettings& s) { s.pinnedCertificate = "/nonexistent/pin.der"; });
        return ZQRNetworkManager::getRequestWithUrl("api/ok/", nullptr, false, {}, c);
      },
  };
  for (size_t i = 0; i < starts.size(); ++i) {
    Result r;
    starts[i](r.completion());
    EXPECT_EQ(r.calls, 0) << i;
    ASSERT_TRUE(waitFor(r)) << i;
    EXPECT_EQ(r.calls, 1) << i;
  }
  EXPECT_EQ(server.requestCount(), 2u);
  // No completion: the request is still made and nothing else happens.
  ZQRNetworkManager::getRequestWithUrl("api/ok/", nullptr, false, {}, nullptr);
  EXPECT_TRUE(qf::testing::pumpUntil([&] { return transport_->inFlight() == 0; }));
}

TEST_F(ZQRNetworkManagerLoopbackTest, RefusedRestElementNamesItAndSendsNothing) {
  auto& server = restServer();
  Result r;
  ZQRNetworkManager::restGetRequestWithUrl("api/r/", json::array({"v1", ".."}), {}, r.completion());
  ASSERT_TRUE(waitFor(r));
  EXPECT_EQ(r.error()->code(), 1);
  EXPECT_NE(r.error()->error()->description.find("\"..\""), std::string::npos);
  EXPECT_EQ(server.requestCount(), 0u);
}

TEST_F(ZQRNetworkManagerLoopbackTest, CancelBeforeTheReplyFailsOnceAfterItDoesNothing) {
  auto& server = restServer();
  server.hold();
  Result r;
  auto task = ZQRNetworkManager::getRequestWithUrl("api/held/", nullptr, false, {}, r.completion());
  ASSERT_TRUE(server.waitForHeldRequest());
  task->cancel();
  server.release();
  ASSERT_TRUE(waitFor(r));
  ASSERT_TRUE(qf::testing::pumpUntil([&] { return transport_->inFlight() == 0; }));
  runUntilIdle();
  EXPECT_EQ(r.calls, 1);
  EXPECT_EQ(r.error()->code(), 1);
  EXPECT_TRUE(r.error()->isCancelled());
  EXPECT_TRUE(stats_->durations.empty());

  Result done;
  auto finished = ZQRNetworkManager::getRequestWithUrl("api/ok/", nullptr, false, {}, done.completion());
  ASSERT_TRUE(waitFor(done));
  finished->cancel();
  runUntilIdle();
  EXPECT_EQ(done.calls, 1);
  EXPECT_TRUE(done.success);
}

TEST_F(ZQRNetworkManagerLoopbackTest, FilterSeesTheDecodedReplyBeforeValidation) {
  auto& server = restServer();
  server.route("/api/f/", Reply::text(R"([{"wrapped":true}])", "application/json"));
  json seen;
  Result r;
  ZQRNetworkManager::getRequestWithUrl(
      "api/f/", nullptr, false, model::ZQRModelClass::of<model::ZQRGHUser>(),
      [&](const json& reply) {
        seen = reply;
        return json{{"result", 1}, {"data", {{"name", "from filter"}}}};
      },
      r.completion());
  ASSERT_TRUE(waitFor(r));
  EXPECT_EQ(seen, json::parse(R"([{"wrapped":true}])"));
  ASSERT_TRUE(r.success);
  EXPECT_EQ(std::dynamic_pointer_cast<model::ZQRGHUser>(r.object)->name, "from filter");
}

TEST_F(ZQRNetworkManagerLoopbackTest, DurationIsReportedByKindOfRequest) {
  auto& server = restServer();
  std::vector<std::string> events;
  stats_->events = &events;
  session_->loggedIn = true;
  session_->token = "tok";
  auto record = [&](const char* what) {
    return [&events, what](bool, std::shared_ptr<model::ZQRNetworkModel>) { events.push_back(what); };
  };

  // POST: before handling, even when the reply does not decode; the virtual
  // clock's advance while the server holds the reply is the duration.
  server.route("/api/p/", Reply::text("[]", "application/json"));
  server.hold();
  bool postDone = false;
  ZQRNetworkManager::postRequestWithUrl("api/p/", {{"q", "secret"}}, false, {}, [&](bool ok, auto) {
    events.push_back("post");
    postDone = true;
    EXPECT_FALSE(ok);
  });
  ASSERT_TRUE(server.waitForHeldRequest());
  advance(1.25);
  server.release();
  ASSERT_TRUE(qf::testing::pumpUntil([&] { return postDone; }));
  EXPECT_EQ(events, (std::vector<std::string>{"duration", "post"}));
  ASSERT_EQ(stats_->durations.size(), 1u);
  EXPECT_DOUBLE_EQ(stats_->durations[0].second, 1.25);
  EXPECT_EQ(stats_->durations[0].first, "https://" + server.hostAndPort() + "/api/p/");

  // GET: after the completion; the token element is masked.
  events.clear();
  Result get;
  ZQRNetworkManager::restGetRequestWithUrl("api/user/userInfo/", json::array({"v3", "abc", "tok"}), {},
                                           [&](bool ok, std::shared_ptr<model::ZQRNetworkModel> o) {
                                             events.push_back("get");
                                             get.completion()(ok, o);
                                           });
  ASSERT_TRUE(waitFor(get));
  EXPECT_EQ(events, (std::vector<std::string>{"get", "duration"}));
  EXPECT_EQ(stats_->durations.back().first, "https://" + server.hostAndPort() + "/api/user/userInfo/v3/abc/***");

  // A transport failure reports nothing.
  size_t before = stats_->durations.size();
  server.route("/api/fail/", Reply::text("{}", "application/json", 503));
  Result failed;
  ZQRNetworkManager::getRequestWithUrl("api/fail/", nullptr, false, {}, record("fail"));
  ZQRNetworkManager::getRequestWithUrl("api/fail/", nullptr, false, {}, failed.completion());
  ASSERT_TRUE(waitFor(failed));
  EXPECT_EQ(stats_->durations.size(), before);
}

// --- pinning -----------------------------------------------------------------------

// The pin is read for every request: a pin file rewritten in place, even with
// bytes of the same length, takes effect on the next request.
TEST_F(ZQRNetworkManagerLoopbackTest, RewrittenPinFileTakesEffectOnTheNextRequest) {
  restServer();
  auto rewrite = [&](const std::vector<uint8_t>& bytes) {
    std::ofstream out(cert_.derFile, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  };
  EXPECT_TRUE(get("api/pin/").success);
  rewrite(CertificateFactory::selfSigned().der);
  EXPECT_FALSE(get("api/pin/").success);
  std::vector<uint8_t> damaged = cert_.der;
  damaged[damaged.size() / 2] ^= 0xff;
  damaged[1] ^= 0x7f;
  rewrite(damaged);
  Result refused = get("api/pin/");
  ASSERT_TRUE(refused.error() && refused.error()->error());
  EXPECT_NE(refused.error()->error()->description.find("is not a DER certificate"), std::string::npos);
  rewrite({});
  EXPECT_FALSE(get("api/pin/").success);
  rewrite(cert_.der);
  EXPECT_TRUE(get("api/pin/").success);
}

struct PinRow {
  const char* name;
  const char* setup;  // which situation the test builds
  bool success;
  bool reachesServer;
};

class PinningThroughTheCore : public NetworkCoreFixture, public ::testing::WithParamInterface<PinRow> {};

TEST_P(PinningThroughTheCore, Row) {
  const auto& row = GetParam();
  std::string setup = row.setup;
  std::unique_ptr<LoopbackServer> owned;
  std::string path = "api/pinned/";
  LoopbackServer* target = nullptr;

  if (setup == "right" || setup == "missing_pin_file" || setup == "http_url_upgraded") {
    target = &restServer();
    if (setup == "missing_pin_file") {
      setSettings([](platform::AppSettings& s) { s.pinnedCertificate = "/nonexistent/qu.der"; });
    }
    if (setup == "http_url_upgraded") path = "http://" + target->hostAndPort() + "/api/pinned/";
  } else if (setup == "wrong_pin" || setup == "names_miss" || setup == "expired") {
    CertificateFactory::Options options;
    if (setup == "names_miss") options.names = {"example.com"};
    if (setup == "expired") {
      options.notBefore = -3 * 86400;
      options.notAfter = -86400;
    }
    auto served = CertificateFactory::selfSigned(options);
    CertificateFactory::write(served, certDir_, "served");
    if (setup != "wrong_pin") setSettings([&](platform::AppSettings& s) { s.pinnedCertificate = served.derFile.string(); });
    target = &addServer(LoopbackServer::tls(served));
    config_->host = target->hostAndPort();
  } else {  // another host by absolute URL
    restServer();
    CertificateFactory::Options options;
    options.names = {"localhost"};
    auto other = CertificateFactory::selfSigned(options);
    CertificateFactory::write(other, certDir_, "other");
    target = &addServer(LoopbackServer::tls(other));
    path = target->baseUrl("localhost") + "/api/pinned/";
    if (setup == "other_host_listed") {
      setSettings([&](platform::AppSettings& s) { s.hostPins["localhost"] = other.derFile.string(); });
    }
  }

  Result r;
  ZQRNetworkManager::getRequestWithUrl(path, nullptr, false, {}, r.completion());
  ASSERT_TRUE(waitFor(r));
  EXPECT_EQ(r.success, row.success);
  if (!row.success) {
    EXPECT_EQ(r.error()->code(), 1);
    EXPECT_EQ(r.error()->message(), "网络连接失败，请稍后重试");
  }
  EXPECT_EQ(target->requestCount(), row.reachesServer ? 1u : 0u);
  if (row.reachesServer) {
    EXPECT_TRUE(target->lastRequest()->tls);
  }
}

INSTANTIATE_TEST_SUITE_P(Pins, PinningThroughTheCore,
                         ::testing::Values(PinRow{"right_pin", "right", true, true},
                                           PinRow{"wrong_pin", "wrong_pin", false, false},
                                           PinRow{"names_not_covering_host", "names_miss", false, false},
                                           PinRow{"expired_pinned_certificate", "expired", false, false},
                                           PinRow{"pin_file_missing", "missing_pin_file", false, false},
                                           PinRow{"other_host_without_pin", "other_host", false, false},
                                           PinRow{"other_host_in_host_pins", "other_host_listed", true, true},
                                           PinRow{"absolute_http_url_goes_tls", "http_url_upgraded", true, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ZQRNetworkManagerLoopbackTest, MalformedPinFailsClosedNamingTheSetting) {
  auto& server = restServer();
  fs::path bad = certDir_ / "bad.der";
  std::ofstream(bad) << "-----BEGIN CERTIFICATE-----\nnot der\n";
  setSettings([&](platform::AppSettings& s) { s.hostPins["127.0.0.1"] = bad.string(); });
  Result r = get("api/x/");
  ASSERT_FALSE(r.success);
  const std::string& why = r.error()->error()->description;
  EXPECT_NE(why.find("hostPins.127.0.0.1"), std::string::npos) << why;
  EXPECT_EQ(why.find("not der"), std::string::npos);
  EXPECT_EQ(server.requestCount(), 0u);
}

// --- transfers ---------------------------------------------------------------------

TEST_F(ZQRNetworkManagerLoopbackTest, DataUploadSendsExactBytesAndReadsSuccess) {
  auto& server = restServer();
  session_->loggedIn = true;
  session_->token = "tok";
  session_->uid = "9";
  platform::CookieJar::shared()->setCookieFromHeader("https://127.0.0.1/", "jar=1", 0);
  const std::string bytes("\xff\xd8\x00\x01\x00jpeg\x00", 10);
  server.route("/fdfs/uploadfile/", Reply::json({{"success", true}, {"url", "group1/M00/a.jpg"}}));

  struct Done {
    int calls = 0;
    bool success = false;
    std::string url, text;
    std::optional<ZQRError> error;
  };
  auto upload = [&](const std::string& url) {
    Done d;
    ZQRNetworkManager::uploadFileToUrl(url, nullptr, std::vector<uint8_t>(bytes.begin(), bytes.end()), nullptr,
                                       [&](bool ok, const std::string& u, const std::string& t, const std::optional<ZQRError>& e) {
                                         ++d.calls;
                                         d.success = ok;
                                         d.url = u;
                                         d.text = t;
                                         d.error = e;
                                       });
    EXPECT_TRUE(qf::testing::pumpUntil([&] { return d.calls > 0; }));
    runUntilIdle();
    EXPECT_EQ(d.calls, 1);
    return d;
  };

  std::string url = server.baseUrl() + "/fdfs/uploadfile/?sign=abc";
  Done ok = upload(url);
  EXPECT_TRUE(ok.success);
  EXPECT_EQ(ok.url, url);
  EXPECT_EQ(ok.text, "group1/M00/a.jpg");
  auto seen = server.lastRequest().value();
  EXPECT_EQ(seen.body, bytes);
  EXPECT_EQ(seen.header("Content-Type"), "application/octet-stream");
  EXPECT_EQ(seen.header("User-Agent"), "QorfinityTradeIOS/1.0.0");
  EXPECT_TRUE(seen.header("Extensions") == "token=tok&uid=9" || seen.header("Extensions") == "uid=9&token=tok");
  EXPECT_FALSE(seen.hasHeader("Accept"));
  EXPECT_FALSE(seen.hasHeader("Cookie"));

  server.route("/fdfs/uploadfile/", Reply::json({{"success", true}, {"url", "x"}}, 500));
  Done statusError = upload(url);
  EXPECT_FALSE(statusError.success);
  ASSERT_TRUE(statusError.error);
  EXPECT_EQ(statusError.text, statusError.error->description);

  server.route("/fdfs/uploadfile/", Reply::json({{"url", "x"}}));
  EXPECT_FALSE(upload(url).success);

  std::string closed;
  {
    auto gone = LoopbackServer::tls(cert_);
    closed = gone->baseUrl() + "/fdfs/uploadfile/";
  }
  Done refused = upload(closed);
  EXPECT_FALSE(refused.success);
  ASSERT_TRUE(refused.error);
  EXPECT_EQ(refused.error->code, platform::kHttpErrorCannotConnect);
  EXPECT_EQ(refused.text, refused.error->description);

  // A file server whose chain lacks the pin receives nothing.
  CertificateFactory::Options other;
  auto foreign = CertificateFactory::selfSigned(other);
  CertificateFactory::write(foreign, certDir_, "foreign");
  auto& unpinned = addServer(LoopbackServer::tls(foreign));
  Done rejected = upload(unpinned.baseUrl() + "/fdfs/uploadfile/");
  EXPECT_FALSE(rejected.success);
  EXPECT_EQ(unpinned.requestCount(), 0u);
}

TEST_F(ZQRNetworkManagerLoopbackTest, FileUploadStreamsFromDiskAndMissingFileSendsNothing) {
  auto& server = restServer();
  fs::path file = sandboxRoot() / "upload.bin";
  std::string content = std::string("\0\1\2", 3) + std::string(300000, 'q');
  std::ofstream(file, std::ios::binary) << content;
  struct Done {
    int calls = 0;
    bool success = false;
    std::string text;
  } d, missing;
  auto task = ZQRNetworkManager::uploadFileToUrl(server.baseUrl() + "/up/", nullptr, file, nullptr,
                                                 [&](bool ok, const std::string&, const std::string& t, const auto&) {
                                                   ++d.calls;
                                                   d.success = ok;
                                                   d.text = t;
                                                 });
  EXPECT_TRUE(task->zqr_startDate().has_value());
  ASSERT_TRUE(qf::testing::pumpUntil([&] { return d.calls > 0; }));
  EXPECT_TRUE(d.success);
  EXPECT_EQ(d.text, file.string());
  EXPECT_EQ(server.lastRequest()->body, content);

  size_t before = server.requestCount();
  ZQRNetworkManager::uploadFileToUrl(server.baseUrl() + "/up/", nullptr, sandboxRoot() / "absent.bin", nullptr,
                                     [&](bool ok, const std::string&, const std::string&, const auto&) {
                                       ++missing.calls;
                                       missing.success = ok;
                                     });
  ASSERT_TRUE(qf::testing::pumpUntil([&] { return missing.calls > 0; }));
  EXPECT_FALSE(missing.success);
  EXPECT_EQ(server.requestCount(), before);
}

TEST_F(ZQRNetworkManagerLoopbackTest, DownloadLandsAtThePathOrInDocumentsUnderTheBaseName) {
  auto& server = restServer();
  Reply image = Reply::text("PNGDATA", "image/png");
  server.route("/files/pic.png", image);
  Reply escaping = image;
  escaping.headers = {{"Content-Disposition", "attachment; filename=\"../x\""}};
  server.route("/files/escape", escaping);
  Reply dots = image;
  dots.headers = {{"Content-Disposition", "attachment; filename=\"..\""}};
  server.route("/files/dots", dots);

  auto download = [&](const std::string& path, std::optional<fs::path> to) {
    std::pair<bool, std::string> out;
    int calls = 0;
    ZQRNetworkManager::downloadFileFromUrl(server.baseUrl() + path, {{"v", 1}}, to, nullptr,
                                           [&](bool ok, const std::string&, const std::string& saved, const auto&) {
                                             ++calls;
                                             out = {ok, saved};
                                           });
    EXPECT_TRUE(qf::testing::pumpUntil([&] { return calls > 0; }));
    return out;
  };
  fs::path documents = platform::Sandbox::shared().documents();

  auto given = download("/files/pic.png", sandboxRoot() / "given.png");
  EXPECT_TRUE(given.first);
  EXPECT_EQ(given.second, (sandboxRoot() / "given.png").string());
  EXPECT_EQ(server.lastRequest()->paramMap(), (std::map<std::string, std::string>{{"v", "1"}}));

  auto suggested = download("/files/pic.png", std::nullopt);
  EXPECT_TRUE(suggested.first);
  EXPECT_EQ(suggested.second, (documents / "pic.png").string());

  auto escaped = download("/files/escape", std::nullopt);
  EXPECT_TRUE(escaped.first);
  EXPECT_EQ(escaped.second, (documents / "x").string());
  EXPECT_FALSE(fs::exists(documents.parent_path() / "x"));

  auto refused = download("/files/dots", std::nullopt);
  EXPECT_FALSE(refused.first);

  std::vector<std::string> names;
  for (auto& entry : fs::directory_iterator(documents)) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"pic.png", "x"}));
  std::ifstream in(documents / "x", std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "PNGDATA");
}

TEST_F(ZQRNetworkManagerLoopbackTest, TransfersWithAnUnreadablePinSendNothingAndFailLater) {
  auto& server = restServer();
  setSettings([](platform::AppSettings& s) { s.pinnedCertificate = "/nonexistent/qu.der"; });
  fs::path file = sandboxRoot() / "upload.bin";
  std::ofstream(file, std::ios::binary) << "body";
  fs::path target = sandboxRoot() / "got.bin";
  using Start = std::function<std::shared_ptr<ZQRNetworkTask>(const std::string&, ZQRTransferCompletion)>;
  const std::pair<const char*, Start> transfers[] = {
      {"data_upload", [](const std::string& url, ZQRTransferCompletion c) {
         return ZQRNetworkManager::uploadFileToUrl(url, nullptr, std::vector<uint8_t>{1, 2}, nullptr, std::move(c));
       }},
      {"file_upload", [&](const std::string& url, ZQRTransferCompletion c) {
         return ZQRNetworkManager::uploadFileToUrl(url, nullptr, file, nullptr, std::move(c));
       }},
      {"download", [&](const std::string& url, ZQRTransferCompletion c) {
         return ZQRNetworkManager::downloadFileFromUrl(url, nullptr, target, nullptr, std::move(c));
       }},
  };
  for (const auto& [name, start] : transfers) {
    int calls = 0;
    bool success = true;
    std::string text;
    std::optional<ZQRError> error;
    std::string url = server.baseUrl() + "/t/";
    start(url, [&](bool ok, const std::string& u, const std::string& t, const std::optional<ZQRError>& e) {
      ++calls;
      success = ok;
      EXPECT_EQ(u, url) << name;
      text = t;
      error = e;
    });
    EXPECT_EQ(calls, 0) << name << ": completion ran inside the call";
    runUntilIdle();
    EXPECT_EQ(calls, 1) << name;
    EXPECT_FALSE(success) << name;
    ASSERT_TRUE(error) << name;
    EXPECT_EQ(error->code, 1) << name;
    EXPECT_NE(error->description.find("pinnedCertificate"), std::string::npos) << error->description;
    EXPECT_EQ(text, error->description) << name;
  }
  EXPECT_EQ(server.requestCount(), 0u);
  EXPECT_FALSE(fs::exists(target));
}

}  // namespace
}  // namespace qf::network

#ifdef QORFINITY_DEVELOPER_TOOLS
namespace qf::network {
namespace {

class ZQRNetworkManagerTestFormsTest : public testing::NetworkCoreFixture {};

TEST_F(ZQRNetworkManagerTestFormsTest, CannedAnswersArriveWithinTwoSecondsWithoutTheNetwork) {
  auto& server = restServer();
  std::vector<testing::Result> results(3);
  ZQRNetworkManager::testGetRequestWithUrl("api/x/", nullptr, true, model::ZQRModelClass::of<model::ZQRMinePostModel>(),
                                           results[0].completion());
  ZQRNetworkManager::testPostRequestWithUrl("api/x/", nullptr, true, model::ZQRModelClass::of<model::ZQRMinePostModel>(),
                                            results[1].completion());
  ZQRNetworkManager::testRestGetRequestWithUrl("api/x/", json::array(), model::ZQRModelClass::of<model::ZQRNetworkModel>(),
                                               results[2].completion());
  advance(0.05);
  for (const auto& r : results) EXPECT_EQ(r.calls, 0);
  advance(1.96);
  for (const auto& r : results) {
    EXPECT_EQ(r.calls, 1);
    EXPECT_TRUE(r.success);
  }
  ASSERT_NE(std::dynamic_pointer_cast<model::ZQRMinePostModel>(results[0].object), nullptr);
  EXPECT_TRUE(std::dynamic_pointer_cast<model::ZQRMinePostModel>(results[0].object)->result);
  EXPECT_EQ(results[2].object, nullptr);
  ZQRNetworkManager::testResponse();
  EXPECT_EQ(server.requestCount(), 0u);
}

TEST_F(ZQRNetworkManagerTestFormsTest, DeveloperTestUrlFetchesOnlyWhenSet) {
  auto& server = restServer();
  server.route("/probe.png", qf::testing::Reply::text("IMG", "image/png"));
  ZQRNetworkManager::testHttp2();
  ZQRNetworkManager::testDownload();
  runUntilIdle();
  EXPECT_EQ(transport_->inFlight(), 0u);
  EXPECT_EQ(server.requestCount(), 0u);

  setSettings([&](platform::AppSettings& s) { s.developerTestUrl = server.baseUrl() + "/probe.png"; });
  ZQRNetworkManager::testDownload();
  fs::path saved = platform::Sandbox::shared().documents() / "probe.png";
  EXPECT_TRUE(qf::testing::pumpUntil([&] { return fs::exists(saved); }));
  EXPECT_TRUE(qf::testing::pumpUntil([&] { return transport_->inFlight() == 0; }));
}

}  // namespace
}  // namespace qf::network
#endif
