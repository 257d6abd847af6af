/*
 * Sends requests through ZQRNetworkClient to a local test server and compares what arrives:
 * method, path, parameters and digest. The digest is the SHA-512 of the parameter values joined in
 * key order with the version, and travels either as part of the path or as the appKey parameter.
 * The fixture logs a user in first, because the token goes into many of these digests. A presenter
 * that counts its calls shows which requests report their start and end.
 */
#include <gtest/gtest.h>

#include "network/ZQRNetworkClient.h"
#include "network/ZQRNetworkPresenter.h"
#include "platform/crypto/Crypto.h"
#include "platform/runtime/UserDefaults.h"
#include "tests/support/net/NetworkCoreFixture.h"

namespace qf::network {
namespace {

using nlohmann::json;
using platform::crypto::sha512Hex;
using testing::NetworkCoreFixture;
using testing::Result;

// Counts starts and ends separately, so a start without its end, or a doubled call, is noticed.
class CountingPresenter : public ZQRNetworkPresenter {
 public:
  int starts = 0, ends = 0;
  void netWorkStartRequest() override { ++starts; }
  void netWorkEndRequestReult(bool, const std::shared_ptr<model::ZQRNetworkModel>&) override { ++ends; }
};

class EndpointClientTest : public NetworkCoreFixture {
 protected:
  void SetUp() override {
    NetworkCoreFixture::SetUp();
    // The expected digests and paths below are built from these exact values, so changing the
    // token here breaks the table.
    session_->loggedIn = true;
    session_->token = "tk123";
    session_->uid = "u9";
  }
};

TEST_F(EndpointClientTest, RequestsAsTheServerSeesThem) {
  auto& server = restServer();
  // The signed text is page 2, size 10, token tk123, type 1 and version v1 run together. The path
  // carries the same values in another order: token, type, page, size.
  const std::string tradeDigest = sha512Hex("210tk1231v1");
  // Compares the helper with a literal digest once, so the rows that compute their expected digest
  // with it do not rest on the helper alone.
  ASSERT_EQ(tradeDigest,
            "98e0f54660c070bd0cc5b9c07b591a61f1fec95b3c9f73f692470a98d02d94dc397575db13d83f540cdd2f6c1a38cc812e4df"
            "a3d45bbc52eccb4309aab6bd294");
  using P = std::shared_ptr<CountingPresenter>;
  // A row without an appKey expects the digest inside the path. params lists only what must be
  // there; other parameters may arrive as well. told says whether the presenter hears of the
  // request: for investments the first page is silent and the second is not.
  struct Case {
    std::string name;
    std::function<void(const P&, ZQRCompletion)> send;
    std::string method;
    std::string path;
    std::optional<std::string> appKey;  // as a parameter; none when absent
    std::map<std::string, std::string> params;
    bool told;
  } cases[] = {
      {"trading records",
       [](const P& p, auto c) { ZQRNetworkClient::fetchUserTracdingRecordWithPageNo(2, 10, p, c); }, "GET",
       "/api/app/myOrdersPage/v1/" + tradeDigest + "/tk123/1/2/10", std::nullopt, {}, true},
      {"trading records by status",
       [](const P& p, auto c) { ZQRNetworkClient::fetchUserTracdingRecordWithPageNo(2, 10, "7", p, c); }, "GET",
       "/api/app/myOrdersPage/v1/" + sha512Hex("7210tk1234v1") + "/tk123/4/7/2/10", std::nullopt, {}, true},
      {"current detail", [](const P& p, auto c) { ZQRNetworkClient::fetchProjectCurrentDetail("C01", p, c); }, "GET",
       "/api/app/currentProjectPage/v4/" + sha512Hex("C01v4") + "/C01", std::nullopt, {}, true},
      {"current projects", [](const P& p, auto c) { ZQRNetworkClient::fetchCurrentProjectsPageStatePresenter(p, c); },
       "GET", "/api/app/selectedCurrentProject/v1/" + sha512Hex("v1"), std::nullopt, {}, true},
      {"complete without dictionaries",
       [](const P&, auto c) { ZQRNetworkClient::fetchComplete(c, {}, "api/app/any/", {}); }, "GET",
       "/api/app/any/v1/"
       "d7f9aa6007b5f938760dd29917e18b4b9fb0f186fb00ae706270e085720e6ce2d7c3efc6150be47adccb9ae300f48db23390bf0ef32eac"
       "a64b586550b9ca2507",
       std::nullopt, {}, false},
      {"complete up to the first null",
       [](const P&, auto c) {
         // The digest sorts by key and signs "12v1", while the path keeps the order given, "/2/1".
         // The null ends the list, so "c" reaches neither of them.
         ZQRNetworkClient::fetchComplete(c, {}, "api/app/any/", {{{"b", "2"}}, {{"a", "1"}}, nullptr, {{"c", "3"}}});
       },
       "GET", "/api/app/any/v1/" + sha512Hex("12v1") + "/2/1", std::nullopt, {}, false},
      {"investments page 1",
       [](const P& p, auto c) { ZQRNetworkClient::fetchProjectInvestmentsPageWithProjectCode("P1", "V1", 1, 20, p, c); },
       "GET", "/api/app/projectInvestments/v1/" + sha512Hex("120P1V1v1") + "/P1/V1/1/20", std::nullopt, {}, false},
      {"investments page 2",
       [](const P& p, auto c) { ZQRNetworkClient::fetchProjectInvestmentsPageWithProjectCode("P1", "V1", 2, 20, p, c); },
       "GET", "/api/app/projectInvestments/v1/" + sha512Hex("220P1V1v1") + "/P1/V1/2/20", std::nullopt, {}, true},
      {"trade record post",
       [](const P&, auto c) { ZQRNetworkClient::fetchTradeRecordeWithProjectType("3", 10, 2, c); }, "POST",
       "/api/app/myOrdersPage/", sha512Hex("tk123v1"),
       {{"version", "v1"}, {"token", "tk123"}, {"pageSize", "10"}, {"pageNo", "2"}, {"projectType", "3"}}, false},
      {"redemption detail", [](const P& p, auto c) { ZQRNetworkClient::fetchRedemptionInfor("O1", p, c); }, "GET",
       "/api/order/redemptionDetail", sha512Hex("O1tk123v1"), {{"orderCode", "O1"}, {"token", "tk123"}}, true},
      {"feedback", [](const P& p, auto c) { ZQRNetworkClient::contentFeedbackWith("好", p, c); }, "GET",
       "/api/content/feedback", sha512Hex("好tk123v1"), {{"content", "好"}}, true},
      {"safe card", [](const P&, auto c) { ZQRNetworkClient::postSetSafeCard("K7", c); }, "POST",
       "/api/user/setSafeBankCard", sha512Hex("K7tk123v1"), {{"cardId", "K7"}}, false},
      {"push tokens", [](const P&, auto c) { ZQRNetworkClient::fetchQuorUserId("u9", "tk123", "dev", "gt", c); },
       "GET", "/foundation/message/addTokens", sha512Hex("devgtu9tk123v1"),
       {{"quorUserId", "u9"}, {"deviceToken", "dev"}, {"gtClientId", "gt"}}, false},
      {"push opened", [](const P&, auto c) { ZQRNetworkClient::fetchOpenBannerQuorUserId("u9", "tk123", "m1", c); },
       "GET", "/foundation/message/status", sha512Hex("m1u9tk123v1"), {{"messageId", "m1"}}, false},
  };
  for (const auto& c : cases) {
    auto presenter = std::make_shared<CountingPresenter>();
    Result result;
    c.send(presenter, result.completion());
    // The request completes asynchronously, and the server is asked for its last request, so a row
    // must finish before its request is read and the next one is sent.
    ASSERT_TRUE(waitFor(result)) << c.name;
    auto seen = server.lastRequest().value();
    EXPECT_EQ(seen.method, c.method) << c.name;
    EXPECT_EQ(seen.path, c.path) << c.name;
    auto params = seen.paramMap();
    if (c.appKey) {
      EXPECT_EQ(params["appKey"], *c.appKey) << c.name;
    } else {
      // Uses count because operator[] would add the missing key instead of reporting that it is
      // absent.
      EXPECT_EQ(params.count("appKey"), 0u) << c.name;
    }
    for (const auto& [key, value] : c.params) EXPECT_EQ(params[key], value) << c.name << " " << key;
    // A request that is told must report exactly one start and one end; a silent one must report
    // neither.
    EXPECT_EQ(presenter->starts, c.told ? 1 : 0) << c.name;
    EXPECT_EQ(presenter->ends, c.told ? 1 : 0) << c.name;
  }
}

TEST_F(EndpointClientTest, DictionaryDigestAndRegionMap) {
  // The keys are given out of order on purpose; the values are still joined by key, as "12". No
  // version is added to this text.
  json filled = {{"b", "2"}, {"a", "1"}};
  ZQRNetworkClient::addAppkeyToMuDic(filled);
  EXPECT_EQ(filled["appKey"], sha512Hex("12"));
  json empty = {{"appKey", ""}};  // values that join to nothing give no digest
  // With nothing to sign, the old empty appKey is removed too, rather than left in place.
  ZQRNetworkClient::addAppkeyToMuDic(empty);
  EXPECT_FALSE(empty.contains("appKey"));
  // The signed text ends at a NUL inside a value, as every text digest does.
  json nul = {{"a", std::string("1\0x", 3)}, {"b", "2"}};
  ZQRNetworkClient::addAppkeyToMuDic(nul);
  EXPECT_EQ(nul["appKey"], sha512Hex("1"));
  json leadingNul = {{"a", std::string("\0x", 2)}};
  // The joined text starts with the NUL, so it counts as empty and no key is set.
  ZQRNetworkClient::addAppkeyToMuDic(leadingNul);
  EXPECT_FALSE(leadingNul.contains("appKey"));

  auto& defaults = platform::UserDefaults::standard();
  defaults.setString("kept", "yes");
  ZQRNetworkClient::removeAdressObject();  // absent: nothing happens
  defaults.setDictionary("adress_object", {{"110000", "北京"}});
  ZQRNetworkClient::removeAdressObject();
  EXPECT_FALSE(defaults.hasKey("adress_object"));
  // An unrelated entry survives, so the removal is limited to its own key.
  EXPECT_EQ(defaults.stringForKey("kept"), "yes");
}

}  // namespace
}  // namespace qf::network
