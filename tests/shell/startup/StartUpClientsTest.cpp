#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "features/buy/models/ZQRBasicParamsModel.h"
#include "features/home/client/ZQRBannerItemModel.h"
#include "network/ZQRNetworkClient.h"
#include "platform/crypto/Crypto.h"
#include "platform/runtime/Bundle.h"
#include "shell/startup/ZQRAppAssistNetworkClient.h"
#include "shell/startup/ZQRGeneralDataModel.h"
#include "shell/startup/ZQRPushMessageModel.h"
#include "shell/startup/ZQRStartUpNetworkClient.h"
#include "tests/support/net/NetworkCoreFixture.h"

namespace qf::shell {
namespace {

using network::ZQRCompletion;
using network::testing::NetworkCoreFixture;
using network::testing::Result;
using nlohmann::json;
using platform::crypto::sha512Hex;
using qf::testing::Reply;

class StartUpClientsTest : public NetworkCoreFixture {
 protected:
  std::string version() const { return platform::Bundle::main().shortVersion(); }
};

struct RestCase {
  const char* name;
  std::function<void(ZQRCompletion)> send;
  // The path the server must see, from the app's short version.
  std::function<std::string(const std::string& version)> path;
};

TEST_F(StartUpClientsTest, EachRequestCarriesItsValuesAndTheirDigestInThePath) {
  const std::vector<RestCase> cases = {
      {"general data", [](ZQRCompletion c) { ZQRAppAssistNetworkClient::fetchAppGeneralData(std::move(c)); },
       [](const std::string& v) {
         return "/api/extra/systemParams/v3/" + sha512Hex(v + "1v3") + "/1/" + v;
       }},
      {"version check", [](ZQRCompletion c) { ZQRAppAssistNetworkClient::fetchAppVersionInfor(std::move(c)); },
       [](const std::string& v) { return "/api/app/versionCheck/v1/" + sha512Hex(v + "1v1") + "/1/" + v; }},
      {"pay parameters", [](ZQRCompletion c) { ZQRAppAssistNetworkClient::fetchPayBasicParams(std::move(c)); },
       [](const std::string&) { return "/api/app/payBasicParams/v1/" + sha512Hex("v1"); }},
      {"start page", [](ZQRCompletion c) { ZQRStartUpNetworkClient::fetchStartPage(std::move(c)); },
       [](const std::string&) { return "/api/app/startPage/v3/" + sha512Hex("v3"); }},
  };
  ASSERT_FALSE(version().empty());
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Result result;
    restServer().setDefault([](const qf::testing::RecordedRequest&) {
      return Reply::json({{"result", 1}, {"data", json::object()}});
    });
    c.send(result.completion());
    ASSERT_TRUE(waitFor(result));
    EXPECT_TRUE(result.success);
    auto seen = restServer().lastRequest();
    ASSERT_TRUE(seen);
    EXPECT_EQ(seen->method, "GET");
    EXPECT_EQ(seen->path, c.path(version()));
    EXPECT_EQ(seen->target, seen->path) << "no query";
  }
}

TEST_F(StartUpClientsTest, GeneralDataFillsItsNestedModels) {
  restServer().setDefault([](const qf::testing::RecordedRequest&) {
    return Reply::json({{"result", 1},
                        {"data",
                         {{"nowTime", "2026-12-13 10:00:00"},
                          {"payBasicParams", {{"serverURL", "https://pay.example"}, {"partnerId", "p1"}, {"appId", "a1"}}},
                          {"versionCheck", {{"status", 1}, {"content", "请更新"}, {"url", "ignored"}}},
                          {"hotfixPatch", {{"version", "3"}}}}}});
  });
  Result result;
  ZQRAppAssistNetworkClient::fetchAppGeneralData(result.completion());
  ASSERT_TRUE(waitFor(result));
  ASSERT_TRUE(result.success);
  auto model = std::dynamic_pointer_cast<ZQRGeneralDataModel>(result.object);
  ASSERT_TRUE(model);
  EXPECT_EQ(model->nowTime(), "2026-12-13 10:00:00");
  ASSERT_TRUE(model->payBasicParams());
  EXPECT_EQ(model->payBasicParams()->partnerId(), "p1");
  ASSERT_TRUE(model->versionCheck());
  EXPECT_EQ(model->versionCheck()->status(), 1);
  EXPECT_EQ(model->versionCheck()->content(), "请更新");
  ASSERT_TRUE(model->hotfixPatch);
  EXPECT_EQ(model->hotfixPatch->version(), "3");
}

// Replies the start must not act on: each completes as a failure.
TEST_F(StartUpClientsTest, GeneralDataRepliesOfTheWrongShapeFail) {
  const std::vector<std::pair<const char*, std::string>> cases = {
      {"not an envelope", R"([1,2])"},
      {"not JSON", "<html>"},
      {"version check not an object", R"({"result":1,"data":{"versionCheck":"1"}})"},
      {"pay parameters an array", R"({"result":1,"data":{"payBasicParams":[1]}})"},
      {"refused", R"({"result":0,"message":"no"})"},
  };
  for (const auto& [name, body] : cases) {
    SCOPED_TRACE(name);
    std::string reply = body;
    restServer().setDefault([reply](const qf::testing::RecordedRequest&) {
      return Reply::text(reply, "application/json");
    });
    Result result;
    ZQRAppAssistNetworkClient::fetchAppGeneralData(result.completion());
    ASSERT_TRUE(waitFor(result));
    EXPECT_FALSE(result.success);
    EXPECT_FALSE(std::dynamic_pointer_cast<ZQRGeneralDataModel>(result.object));
  }
}

TEST_F(StartUpClientsTest, StartPageReplyBecomesABannerItem) {
  restServer().setDefault([](const qf::testing::RecordedRequest&) {
    return Reply::json({{"result", 1},
                        {"data", {{"pic", "https://x/ad.png"}, {"httpUrl", "https://x/page"}, {"title", "T"}}}});
  });
  Result result;
  ZQRStartUpNetworkClient::fetchStartPage(result.completion());
  ASSERT_TRUE(waitFor(result));
  auto item = std::dynamic_pointer_cast<home::ZQRBannerItemModel>(result.object);
  ASSERT_TRUE(item);
  EXPECT_EQ(item->pic, "https://x/ad.png");
  EXPECT_EQ(item->httpUrl, "https://x/page");
}

TEST_F(StartUpClientsTest, PushRepliesMapTheirResult) {
  restServer().setDefault([](const qf::testing::RecordedRequest&) { return Reply::json({{"result", 1}, {"data", {{"result", 7}}}}); });
  Result result;
  network::ZQRNetworkClient::fetchQuorUserId(
      "u1", "tk", "abcd", "", result.completion(),
      model::ZQRModelClass::of<ZQRPushMessageModel>("ZQRPushMessageModel"));
  ASSERT_TRUE(waitFor(result));
  auto model = std::dynamic_pointer_cast<ZQRPushMessageModel>(result.object);
  ASSERT_TRUE(model);
  EXPECT_EQ(model->result, 7);
}

}  // namespace
}  // namespace qf::shell
