/*
 * Checks the static request methods of ZQRNetworkClientCurrent against a loopback server: the
 * request as it arrives, the signals the presenter and the completion get, and the model decoded
 * from the reply. A table covers the plain success of the requests, and the other tests cover the
 * secure password mode, the rewriting of replies, amounts, a missing login and refused path codes.
 * Where a reply matters, it is installed with setDefault before sending, and it stays in force
 * until the next one replaces it. Most sends go through run(), which returns the recorded events
 * once the completion has come.
 */
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "features/holdings/net/ZQRCurrentArrModel.h"
#include "features/holdings/net/ZQRCurrentBankAndCouponModel.h"
#include "features/holdings/net/ZQRMessageResultModel.h"
#include "features/holdings/net/ZQRNetworkClientCurrent.h"
#include "features/holdings/net/ZQRcurrentDepositDetailModel.h"
#include "features/holdings/net/ZQRorderRedeemModel.h"
#include "features/wealth/models/ZQRCurrentDepositProductModel.h"
#include "features/wealth/models/ZQRProjecCurrentModel.h"
#include "platform/crypto/Crypto.h"
#include "platform/partners/SecurePasswordField.h"
#include "session/ZQRCheckTradePwdModel.h"
#include "shell/services/ZQRConstant.h"
#include "tests/features/holdings/HoldingsClientFixture.h"

namespace qf::holdings::test {
namespace {

using C = ZQRNetworkClientCurrent;
using foundation::Decimal;
using nlohmann::json;
using platform::crypto::sha512Hex;
using qf::testing::Reply;
using Params = std::map<std::string, std::string>;

// Adds nothing to the fixture; it gives these tests a suite name of their own.
class CurrentClientTest : public HoldingsClientFixture {};

// One request with what the server must receive and what the caller must get back.
struct CurrentRow {
  std::string name;
  Send send;
  std::string method;
  std::string path;  // decoded, as the server sees it
  Params params;     // query or body, the whole set
  // Signals from the presenter and the completion together, in the order they came.
  std::vector<std::string> told;
  // Placed under "data" in a reply whose outer "result" is 1.
  json data;
  // Must answer false, not crash, for an object of another type, which as<> turns into null.
  std::function<bool(const std::shared_ptr<model::ZQRNetworkModel>&)> decoded;
};

// The presenter hears of the end before the completion runs.
const std::vector<std::string> kWithPresenter{"start", "end", "done"};
// Expected of requests that do not report to a presenter, even if the caller passed one.
const std::vector<std::string> kNoPresenter{"done"};

// Hashes are taken over values joined without a separator. Where the parameter names are visible,
// the values follow the alphabetical order of those names: blackBox, platform, token and version
// of the SMS request give "bb1tk123v1". An empty value adds nothing, as with pwdParamSwitch in the
// password row, and the redemption row hashes token and version alone. Rows that put everything
// into the path expect an empty parameter set, so a stray query fails.
std::vector<CurrentRow> catalogue() {
  return {
      {"account page", [](auto& p, auto c) { C::fectchRedeemDetailPageWithStatePresent(p, "C01", c); }, "GET",
       "/api/app/currentFinancialPage/v4/" + sha512Hex("tk123v1") + "/tk123/C01", {}, kWithPresenter,
       {{"projectName", "珂垣活期"}, {"assets", 123456}},
       [](auto& o) { auto m = as<ZQRcurrentDepositDetailModel>(o); return m && m->assets == 123456; }},
      {"held products", [](auto& p, auto c) { C::fetchCurrentDepositProductWithstatePresenter(p, c); }, "GET",
       "/api/app/currentFinancial/list/v4/" + sha512Hex("tk123v4") + "/tk123", {}, kWithPresenter,
       {{"currentDepositProduct", {{{"productName", "A"}, {"displayCode", "C01"}}}}},
       [](auto& o) {
         // The list is tested before at(0), so a reply that was not decoded gives a failed row
         // instead of a crash.
         auto m = as<wealth::ZQRCurrentDepositProductModel>(o);
         return m && m->currentDepositProduct && m->currentDepositProduct->at(0).displayCode == "C01";
       }},
      {"purchase data", [](auto& p, auto c) { C::fetchProjectCurrentDefaultBankAndCoupon("C01", p, c); }, "GET",
       "/apiadapter/buy/currentBook/v1/" + sha512Hex("1C01tk123v1") + "/tk123/1/C01", {}, kWithPresenter,
       {{"defaultBank", {{"bankName", "工商银行"}}}, {"promotions", {{{"promotionId", "K1"}, {"isSelected", 1}}}}},
       [](auto& o) {
         auto m = as<ZQRCurrentBankAndCouponModel>(o);
         return m && m->defaultBank && m->promotions && m->promotions->size() == 1;
       }},
      {"password", [](auto&, auto c) { C::fetchOriginTradePassWord("123456", c); }, "GET",
       "/api/pay/verifyTradePassword",
       {{"version", "v1"}, {"token", "tk123"}, {"accessChannel", "SDK"}, {"pwdParamSwitch", ""},
        {"tradePassWord", "123456"}, {"identityType", "MOBILE"}, {"appKey", sha512Hex("SDKMOBILEtk123123456v1")}},
       kNoPresenter, {{"result", true}},
       [](auto& o) { auto m = as<session::ZQRCheckTradePwdModel>(o); return m && m->result; }},
      {"SMS code", [](auto&, auto c) { C::getMessage(c); }, "POST", "/api/order/sendMessageCode/",
       {{"version", "v1"}, {"token", "tk123"}, {"platform", "1"}, {"blackBox", "bb"},
        {"appKey", sha512Hex("bb1tk123v1")}},
       kNoPresenter, {{"result", 1}},
       [](auto& o) { auto m = as<ZQRMessageResultModel>(o); return m && m->result == 1; }},
      {"redemption",
       [](auto& p, auto c) {
         // Passes origin 7 and a presenter on purpose: the row expects "1" to be sent and no
         // presenter signal.
         C::fetchCurrentDepositRedeemWithProjectCode("P1", "V1", Decimal::fromInteger(1250), "123456", "6789", 7, p, c);
       },
       "POST", "/api/order/redeem/",
       {{"version", "v1"}, {"appKey", sha512Hex("tk123v1")}, {"token", "tk123"}, {"platform", "1"},
        {"blackBox", "bb"}, {"accessChannel", "SDK"}, {"pwdParamSwitch", ""}, {"projectCode", "P1"},
        {"venderCode", "V1"}, {"redeemAmount", "1250"}, {"tradePassWord", "123456"}, {"messageCode", "6789"},
        {"origin", "1"}},
       kNoPresenter, {{"result", 1}, {"nowTime", "2017-03-05 08:00:00"}, {"effectTime", "2017/03/06 00:00:00"}},
       [](auto& o) { auto m = as<ZQRorderRedeemModel>(o); return m && m->result == "1" && m->nowTime && m->effectTime; }},
      {"selected page 2", [](auto& p, auto c) { C::fetchCurrentListPageNo(2, 10, p, c); }, "GET",
       "/api/app/selectedCurrentProject/v3/" + sha512Hex("210v3") + "/2/10", {}, kWithPresenter,
       {{"currentPageNo", 2}, {"lastPage", true}, {"dataList", {{{"displayCode", "C02"}}}}},
       [](auto& o) {
         // Page number, last-page flag and list must all survive decoding, since paging needs the
         // three together.
         auto m = as<ZQRCurrentArrModel>(o);
         return m && m->currentPageNo == 2 && m->lastPage && m->dataList && m->dataList->at(0).displayCode == "C02";
       }},
      {"product", [](auto& p, auto c) { C::fetchProjectCurrentDetail("C01", p, c); }, "GET",
       "/api/app/currentProjectPage/v1/" + sha512Hex("C01v1") + "/C01", {}, kWithPresenter,
       {{"displayCode", "C01"}},
       [](auto& o) { auto m = as<wealth::ZQRProjecCurrentModel>(o); return m && m->displayCode == "C01"; }},
  };
}

TEST_F(CurrentClientTest, EveryRequestAsTheServerSeesItAndItsReplyDecoded) {
  auto& server = restServer();
  for (const auto& row : catalogue()) {
    // The handler keeps a reference to the row. That holds because the range-for keeps the
    // temporary vector alive until the loop ends, and nothing is sent after it.
    server.setDefault([&row](const qf::testing::RecordedRequest&) { return Reply::json({{"result", 1}, {"data", row.data}}); });
    auto events = run(row.send);
    // value() throws if no request arrived, so a row cannot pass on an empty record.
    auto seen = server.lastRequest().value();
    EXPECT_EQ(seen.method, row.method) << row.name;
    EXPECT_EQ(seen.path, row.path) << row.name;
    // The whole map is compared, so an extra parameter fails as well as a missing or changed one.
    EXPECT_EQ(seen.paramMap(), row.params) << row.name;
    EXPECT_EQ(events.seen, row.told) << row.name;
    EXPECT_EQ(events.completions, 1) << row.name;
    EXPECT_TRUE(row.decoded(events.object)) << row.name;
    // Passes without a Cookie header or with one that does not carry sso_tk.
    EXPECT_FALSE(seen.hasHeader("Cookie") && seen.header("Cookie").find("sso_tk") != std::string::npos) << row.name;
  }
  // lastRequest() alone would hide a request sent twice; the total allows exactly one for each
  // row.
  EXPECT_EQ(server.requestCount(), catalogue().size());
}

TEST_F(CurrentClientTest, PasswordSwitchFollowsTheSecureModeAndTheCheckReturnsNoTask) {
  auto& server = restServer();
  server.setDefault([](const qf::testing::RecordedRequest&) { return Reply::json({{"result", 1}, {"data", {{"result", true}}}}); });
  // The installed factory and the flag are process-wide, so both are in place before the request
  // is built.
  platform::partners::SecurePasswordField::install([](uikit::Rect) { return nullptr; });
  shell::ZQRConstant::share()->setBool_safe(true);
  run([](auto&, auto c) { C::fetchOriginTradePassWord("123456", c); });
  // Undone as soon as run() has returned, so that later tests do not start in secure mode.
  shell::ZQRConstant::share()->setBool_safe(false);
  platform::partners::SecurePasswordField::install(nullptr);
  auto params = server.lastRequest()->paramMap();
  EXPECT_EQ(params["pwdParamSwitch"], "SECURITY");
  EXPECT_EQ(params["accessChannel"], "SDK");
  // SECURITY stands between MOBILE and the token because pwdParamSwitch sorts between identityType
  // and token. With the switch empty, the same input reads "SDKMOBILEtk123123456v1".
  EXPECT_EQ(params["appKey"], sha512Hex("SDKMOBILESECURITYtk123123456v1"));
}

TEST_F(CurrentClientTest, TheCheckRewritesItsReplyIntoTexts) {
  auto& server = restServer();
  // The code and the two counters become text whether they arrive as numbers or strings, so 4011
  // gives "4011", and a missing key gives an empty text.
  struct Case {
    json data;
    bool success;
    std::string code, remainNum, remianMinute;
    bool result;
  } cases[] = {
      {{{"result", false}, {"code", 4011}, {"remainNum", 2}, {"remianMinute", 30}}, true, "4011", "2", "30", false},
      {{{"result", true}, {"code", "0"}}, true, "0", "", "", true},
  };
  for (const auto& c : cases) {
    server.setDefault([&c](const qf::testing::RecordedRequest&) { return Reply::json({{"result", 1}, {"data", c.data}}); });
    auto events = run([](auto&, auto cb) { C::fetchOriginTradePassWord("123456", cb); }, false);
    // A rejected password is still a successful request: success is true while the model's own
    // result is false.
    ASSERT_EQ(events.success, c.success) << c.data;
    auto m = as<session::ZQRCheckTradePwdModel>(events.object);
    ASSERT_TRUE(m) << c.data;
    EXPECT_EQ(m->result, c.result) << c.data;
    EXPECT_EQ(m->code, c.code) << c.data;
    EXPECT_EQ(m->remainNum, c.remainNum) << c.data;
    EXPECT_EQ(m->remianMinute, c.remianMinute) << c.data;
  }
  // A `data` that is no object is handed on as it came: a list is the mapping error.
  server.setDefault([](const qf::testing::RecordedRequest&) { return Reply::json({{"result", 1}, {"data", {1, 2}}}); });
  auto events = run([](auto&, auto cb) { C::fetchOriginTradePassWord("123456", cb); }, false);
  // run() has drained the loop by now, so a second completion would have been counted.
  EXPECT_EQ(events.completions, 1);
}

TEST_F(CurrentClientTest, TheRedemptionSendsTheAmountAsPlainTextAndOriginOne) {
  auto& server = restServer();
  server.setDefault([](const qf::testing::RecordedRequest&) { return Reply::json({{"result", 1}, {"data", {{"result", "2"}}}}); });
  // The amount must go out in plain digits: "1250.00" loses its zeros, "1e3" is written out as
  // 1000, and the 21-digit value, too large for a 64-bit integer, keeps its last digit.
  struct Case {
    Decimal amount;
    int64_t origin;
    std::string sent;
  } cases[] = {{Decimal::fromString("1250.00"), 0, "1250"},
               {Decimal::fromString("100000000000000000001"), -5, "100000000000000000001"},
               {Decimal::fromString("1e3"), 3, "1000"}};
  for (const auto& c : cases) {
    auto events = run([&](auto& p, auto cb) {
      C::fetchCurrentDepositRedeemWithProjectCode("P1", "V1", c.amount, "pw", "6789", c.origin, p, cb);
    });
    auto params = server.lastRequest()->paramMap();
    EXPECT_EQ(params["redeemAmount"], c.sent);
    // The caller's 0, -5 and 3 all give way to the same value.
    EXPECT_EQ(params["origin"], "1");
    // Thirteen is the size of the redemption row's set in the catalogue, so nothing was added or
    // dropped.
    EXPECT_EQ(params.size(), 13u);
    EXPECT_EQ(events.seen, kNoPresenter) << "the presenter passed is never told";
    auto m = as<ZQRorderRedeemModel>(events.object);
    ASSERT_TRUE(m);
    EXPECT_EQ(m->result, "2");
  }
  // An amount that is no number never reaches the server.
  const size_t before = server.requestCount();
  auto events = run([](auto& p, auto cb) {
    C::fetchCurrentDepositRedeemWithProjectCode("P1", "V1", Decimal::fromString("abc"), "pw", "6789", 1, p, cb);
  });
  EXPECT_FALSE(events.success);
  // Compared with the earlier count, because the loop above has already sent its own requests.
  EXPECT_EQ(server.requestCount(), before);
}

TEST_F(CurrentClientTest, WithoutATokenNothingIsSentAndTheFailureComesOnceLater) {
  auto& server = restServer();
  // Clears the token these requests sign and send; the login state belongs to the fixture's
  // session.
  logOut();
  // The selected list and the product page are left out, since they carry no token.
  const std::vector<std::pair<std::string, Send>> sends{
      {"account page", [](auto& p, auto c) { C::fectchRedeemDetailPageWithStatePresent(p, "C01", c); }},
      {"held products", [](auto& p, auto c) { C::fetchCurrentDepositProductWithstatePresenter(p, c); }},
      {"purchase data", [](auto& p, auto c) { C::fetchProjectCurrentDefaultBankAndCoupon("C01", p, c); }},
      {"password", [](auto&, auto c) { C::fetchOriginTradePassWord("123456", c); }},
      {"SMS code", [](auto&, auto c) { C::getMessage(c); }},
      {"redemption",
       [](auto& p, auto c) {
         C::fetchCurrentDepositRedeemWithProjectCode("P1", "V1", Decimal::fromInteger(1), "pw", "1", 1, p, c);
       }},
  };
  for (const auto& [name, send] : sends) {
    Events events;
    auto presenter = std::make_shared<RecordingPresenter>(events);
    // Sent directly and not through run(), which would turn the loop before the check that nothing
    // completes inside the call.
    send(presenter, events.completion());
    EXPECT_EQ(events.completions, 0) << name << ": never inside the call";
    runUntilIdle();
    EXPECT_EQ(events.completions, 1) << name;
    ASSERT_TRUE(events.error()) << name;
    EXPECT_EQ(events.error()->code(), 1014) << name;
    EXPECT_EQ(events.error()->message(), "长时间未登录，请重新登录") << name;
    // The same split as in the catalogue: these three report to the presenter even on failure, the
    // others only through the completion.
    const bool toldPresenter = name == "account page" || name == "held products" || name == "purchase data";
    const std::vector<std::string> expected =
        toldPresenter ? std::vector<std::string>{"start", "end failed", "failed"} : std::vector<std::string>{"failed"};
    EXPECT_EQ(events.seen, expected) << name;
  }
  // The requests that carry no token still go.
  server.setDefault([](const qf::testing::RecordedRequest&) { return Reply::json({{"result", 1}, {"data", json::object()}}); });
  EXPECT_TRUE(run([](auto& p, auto c) { C::fetchProjectCurrentDetail("C01", p, c); }).success);
  // A total of one also proves that none of the six sends above reached the server.
  EXPECT_EQ(server.requestCount(), 1u);
}

TEST_F(CurrentClientTest, ADisplayCodeThatIsAPathStepIsRefusedBeforeSending) {
  auto& server = restServer();
  // Escaping would not help here, because dots are plain characters in a URL: a last segment of
  // ".." resolves to the parent path and "." to the same one, so another resource would be asked
  // for.
  for (const char* code : {".", ".."}) {
    auto events = run([code](auto& p, auto c) { C::fectchRedeemDetailPageWithStatePresent(p, code, c); });
    EXPECT_EQ(events.seen, (std::vector<std::string>{"start", "end failed", "failed"})) << code;
  }
  EXPECT_EQ(server.requestCount(), 0u);
}

}  // namespace
}  // namespace qf::holdings::test
