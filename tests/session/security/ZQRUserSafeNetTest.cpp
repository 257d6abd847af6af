/*
 * Checks the requests that ZQRUserSafeNet sends for trade passwords and identity, and the models
 * it builds from the replies. A table of operations pairs each call with its method, path and full
 * parameter set, and checkOperations() runs that table once in plain mode and once with the secure
 * component installed. The remaining tests put prepared replies on the server to follow the
 * verification filter, refusals, transport failures and the factor's type. Replies are
 * asynchronous, so a Result must be waited for before it is read.
 */
#include <map>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "features/cards/base/PostBindCardParam.h"
#include "model/ZQRMinePostModel.h"
#include "session/CheckObject.h"
#include "session/ZQRCetiModel.h"
#include "session/ZQRCheckTradePwdModel.h"
#include "session/ZQRPassWordFactor.h"
#include "session/ZQRUserSafeNet.h"
#include "tests/session/security/SecureFieldDouble.h"
#include "tests/session/security/SecurityFixture.h"

namespace qf::session::test {
namespace {

using network::ZQRNetworkManager;
using network::testing::Result;
using nlohmann::json;
using qf::testing::Reply;
using Params = std::map<std::string, std::string>;

class ZQRUserSafeNetTest : public SecurityFixture {};

// Supplies the fields for change, reset and identity together. `passWord` goes out as
// `tradePassWord` and `originPass` as `originPassWord`; the two differ so that a swap would show.
CheckObject sampleCheck() {
  CheckObject check;
  check.passWord = "654321";
  check.originPass = "123456";
  check.messageCode = "8888";
  check.bankCardNo = "6222000011112222";
  check.userName = "张三";
  check.cardId = "11010119900307777X";
  return check;
}

// One row of the request table: how to start the operation and what the server has to see.
struct Operation {
  const char* name;
  std::function<void(ZQRUserSafeNet::Completion)> call;
  const char* method;
  const char* path;
  // Says whether the request must carry an `appKey`; both a missing and an unexpected one fail the
  // check.
  bool signedRequest;
  // The parameters the server must receive, `appKey` aside; "<switch>" is
  // the password switch of the mode.
  Params expected;
};

std::vector<Operation> operations() {
  cards::PostBindCardParam bind{"张三", "11010119900307777X", "6222000011112222", "13800138000", "5555", nullptr};
  cards::PostBindCardParam bindWithActivity = bind;
  // The activity object is expected on the wire as one JSON text under `activityInfo`, while
  // without it that parameter is absent altogether.
  bindWithActivity.param = json{{"activityId", 7}};
  // The closures below copy `check` and the card parameters, because the returned table outlives
  // these locals.
  const CheckObject check = sampleCheck();
  return {
      {"certify", [bind](auto done) { ZQRUserSafeNet::postCertificationWithParam(bind, done); }, "POST",
       "/api/user/certAndBind", true,
       {{"version", "v1"}, {"token", "tk123"}, {"platform", "1"}, {"blackBox", "bb"}, {"userName", "张三"},
        {"cardId", "11010119900307777X"}, {"bankCardNo", "6222000011112222"}, {"mobile", "13800138000"},
        {"messageCode", "5555"}}},
      {"certify_activity",
       [bindWithActivity](auto done) { ZQRUserSafeNet::postCertificationWithParam(bindWithActivity, done); }, "POST",
       "/api/user/certAndBind", true,
       {{"version", "v1"}, {"token", "tk123"}, {"platform", "1"}, {"blackBox", "bb"}, {"userName", "张三"},
        {"cardId", "11010119900307777X"}, {"bankCardNo", "6222000011112222"}, {"mobile", "13800138000"},
        {"messageCode", "5555"}, {"activityInfo", R"({"activityId":7})"}}},
      {"sms", [](auto done) { ZQRUserSafeNet::fetchShortMessageCodeToChangeTradePassWord(done); }, "POST",
       "/api/pay/sendMessageCode", true,
       {{"version", "v1"}, {"token", "tk123"}, {"template", "SET_PAYPASSWD"}, {"platform", "1"}, {"blackBox", "bb"}}},
      {"factor", [](auto done) { ZQRUserSafeNet::fetchPassWordFactorWithComplete(done); }, "GET",
       "/api/pay/passwordFactor", false,
       {{"version", "v1"}, {"token", "tk123"}, {"accessChannel", "SDK"}, {"pwdParamSwitch", "<switch>"}}},
      {"set", [](auto done) { ZQRUserSafeNet::postSetTradePassWordWithPassWord("135790", done); }, "POST",
       "/api/pay/setupTradePassword", false,
       {{"version", "v1"}, {"token", "tk123"}, {"accessChannel", "SDK"}, {"pwdParamSwitch", "<switch>"},
        {"tradePassWord", "135790"}, {"setupType", "1"}}},
      {"change", [check](auto done) { ZQRUserSafeNet::postChangeTradePassWordWithCheck(check, done); }, "POST",
       "/api/pay/setupTradePassword", true,
       {{"version", "v1"}, {"token", "tk123"}, {"accessChannel", "SDK"}, {"pwdParamSwitch", "<switch>"},
        {"platform", "1"}, {"blackBox", "bb"}, {"tradePassWord", "654321"}, {"setupType", "2"},
        {"messageCode", "8888"}, {"originPassWord", "123456"}}},
      {"reset", [check](auto done) { ZQRUserSafeNet::postResetTradePassWordWithCheck(check, done); }, "POST",
       "/api/pay/setupTradePassword", true,
       {{"version", "v1"}, {"token", "tk123"}, {"accessChannel", "SDK"}, {"pwdParamSwitch", "<switch>"},
        {"tradePassWord", "654321"}, {"setupType", "3"}, {"messageCode", "8888"},
        {"bankCardNo", "6222000011112222"}, {"userName", "张三"}, {"cardId", "11010119900307777X"},
        {"platform", "1"}, {"blackBox", "bb"}}},
      {"verify", [](auto done) { ZQRUserSafeNet::fetchOriginTradePassWord("246810", done); }, "GET",
       "/api/pay/verifyTradePassword", true,
       {{"version", "v1"}, {"token", "tk123"}, {"accessChannel", "SDK"}, {"pwdParamSwitch", "<switch>"},
        {"tradePassWord", "246810"}, {"identityType", "MOBILE"}}},
      {"identity", [check](auto done) { ZQRUserSafeNet::fetchToCheckUserWithCheck(check, done); }, "GET",
       "/api/user/setupTradePasswordCertification", false,
       {{"version", "v1"}, {"token", "tk123"}, {"bankCardNo", "6222000011112222"}, {"userName", "张三"},
        {"cardId", "11010119900307777X"}}},
  };
}

// Runs each operation in turn against the server. `switchValue` is the text expected for the
// password switch in the current mode, and `wait` is supplied by the calling test, which has the
// fixture's loop at hand.
void checkOperations(ZQRUserSafeNetTest& test, qf::testing::LoopbackServer& server, const std::string& switchValue,
                     const std::function<bool(Result&)>& wait) {
  for (const auto& op : operations()) {
    const size_t before = server.requestCount();
    Result r;
    op.call(r.completion());
    ASSERT_TRUE(wait(r)) << op.name;
    // Exactly one request per call: a retry or an extra fetch would fail here, and it would also
    // make lastRequest() the wrong one to examine.
    ASSERT_EQ(server.requestCount(), before + 1) << op.name;
    const auto seen = *server.lastRequest();
    EXPECT_EQ(seen.method, op.method) << op.name;
    EXPECT_EQ(seen.path, op.path) << op.name;
    EXPECT_TRUE(seen.tls) << op.name;
    auto params = seen.paramMap();
    Params expected = op.expected;
    for (auto& [key, value] : expected) {
      // The placeholder is replaced in a copy, so the same row serves both modes: an empty string
      // in plain mode, "SECURITY" in secure mode.
      if (value == "<switch>") value = switchValue;
    }
    auto appKey = params.find("appKey");
    EXPECT_EQ(appKey != params.end(), op.signedRequest) << op.name;
    if (appKey != params.end()) {
      const std::string digest = appKey->second;
      // The digest does not cover itself, so it is taken out before the recomputation; the
      // expected set leaves it out as well.
      params.erase(appKey);
      EXPECT_EQ(digest, ZQRNetworkManager::makeAppKey(json(params)).value_or("")) << op.name << ": covers every value";
    }
    // Comparing the whole maps also catches parameters that should not have been sent.
    EXPECT_EQ(params, expected) << op.name;
  }
}

TEST_F(ZQRUserSafeNetTest, EveryOperationSendsItsExactParametersInEitherMode) {
  auto& server = restServer();
  auto wait = [this](Result& r) { return waitFor(r); };
  // The first pass is meaningful only if no earlier test has left secure mode on.
  ASSERT_FALSE(ZQRUserSafeNet::secureMode());
  checkOperations(*this, server, "", wait);
  {
    // Lives for this block alone; its destructor clears the switch and removes the component,
    // which the check after the block depends on.
    SecureModeOn secure;
    ASSERT_TRUE(ZQRUserSafeNet::secureMode());
    checkOperations(*this, server, "SECURITY", wait);
  }
  // The switch alone, without a component, is no secure mode.
  shell::ZQRConstant::share()->setBool_safe(true);
  EXPECT_FALSE(ZQRUserSafeNet::secureMode());
  EXPECT_EQ(ZQRUserSafeNet::pwdParamSwitch(), "");
  // No SecureModeOn guards this part, so the shared flag is put back by hand for later tests.
  shell::ZQRConstant::share()->setBool_safe(false);
}

// The model's fields are text, but the server may send numbers or booleans. The number 4011
// becomes "4011", 1.5 becomes "1.5", and true and false become "1" and "0". Null, arrays, objects
// and absent values end up as empty strings.
TEST_F(ZQRUserSafeNetTest, VerificationReplyFilterTurnsValuesIntoText) {
  struct Case {
    const char* name;
    json data;
    bool result;
    const char* code;
    const char* remainNum;
    const char* remianMinute;
    const char* message;
  };
  const Case cases[] = {
      {"locked_numbers", {{"result", false}, {"code", 4011}, {"remianMinute", 30}, {"message", "已锁定"}}, false,
       "4011", "", "30", "已锁定"},
      {"texts_kept", {{"result", false}, {"code", "1001"}, {"remainNum", "2"}, {"message", "密码错误"}}, false,
       "1001", "2", "", "密码错误"},
      {"accepted", {{"result", true}, {"allNum", 5}}, true, "", "", "", ""},
      {"null_left_empty", {{"result", false}, {"code", nullptr}, {"remainNum", 1.5}}, false, "", "1.5", "", ""},
      {"boolean_as_digit", {{"result", false}, {"code", true}, {"remainNum", false}}, false, "1", "0", "", ""},
      {"array_and_object_unread", {{"result", false}, {"code", json::array({1})}, {"remainNum", {{"n", 1}}}}, false,
       "", "", "", ""},
  };
  auto& server = restServer();
  for (const auto& c : cases) {
    server.route("/api/pay/verifyTradePassword", Reply::json({{"result", 1}, {"data", c.data}}));
    Result r;
    ZQRUserSafeNet::fetchOriginTradePassWord("111111", r.completion());
    ASSERT_TRUE(waitFor(r)) << c.name;
    // A wrong or locked password is still a successful request; the verdict is in `model->result`,
    // not in the completion's success flag.
    ASSERT_TRUE(r.success) << c.name;
    auto model = std::dynamic_pointer_cast<ZQRCheckTradePwdModel>(r.object);
    ASSERT_NE(model, nullptr) << c.name;
    EXPECT_EQ(model->result, c.result) << c.name;
    EXPECT_EQ(model->code, c.code) << c.name;
    EXPECT_EQ(model->remainNum, c.remainNum) << c.name;
    EXPECT_EQ(model->remianMinute, c.remianMinute) << c.name;
    EXPECT_EQ(model->message, c.message) << c.name;
  }
  // Without `data` the request succeeds with no model.
  server.route("/api/pay/verifyTradePassword", Reply::json({{"result", 1}}));
  // Callers have to check the object as well as the success flag, since success can come with a
  // null model.
  Result none;
  ZQRUserSafeNet::fetchOriginTradePassWord("111111", none.completion());
  ASSERT_TRUE(waitFor(none));
  EXPECT_TRUE(none.success);
  EXPECT_EQ(none.object, nullptr);
}

TEST_F(ZQRUserSafeNetTest, FilterPassesAnythingButADataObjectUnchanged) {
  const json replies[] = {json::array({1, 2}), json{{"result", 1}}, json{{"result", 1}, {"data", 5}},
                          json{{"result", 1}, {"data", json::array({"a"})}}, json("text")};
  // The filter runs on the raw reply, so it has to accept any JSON shape: a top-level array or
  // text, an absent `data`, and a `data` that is a number or an array.
  for (const auto& reply : replies) EXPECT_EQ(ZQRUserSafeNet::verifyReplyFilter(reply), reply) << reply.dump();
  // The conversion is selective: `code` turns from 7 into "7", while `result` stays a boolean,
  // both inside `data` and at the top level.
  EXPECT_EQ(ZQRUserSafeNet::verifyReplyFilter(json{{"result", 1}, {"data", {{"result", true}, {"code", 7}}}}),
            (json{{"result", 1}, {"data", {{"result", true}, {"code", "7"}}}}));
}

TEST_F(ZQRUserSafeNetTest, RefusalIsASuccessAndTransportFailureIsCodeOne) {
  auto& server = restServer();
  server.route("/api/pay/setupTradePassword", Reply::json({{"result", 1}, {"data", {{"result", false}, {"message", "验证码错误"}}}}));
  Result refused;
  // The outer `result` of 1 says that the server handled the request, and the inner false says
  // that it refused the change. The completion reports success, and the model carries the refusal
  // with its message.
  ZQRUserSafeNet::postChangeTradePassWordWithCheck(sampleCheck(), refused.completion());
  ASSERT_TRUE(waitFor(refused));
  ASSERT_TRUE(refused.success);
  auto model = std::dynamic_pointer_cast<model::ZQRMinePostModel>(refused.object);
  ASSERT_NE(model, nullptr);
  EXPECT_FALSE(model->result);
  EXPECT_EQ(model->message(), "验证码错误");

  server.route("/api/pay/setupTradePassword", Reply::json({{"result", 1}}, 502));
  // The body claims success while the HTTP status is 502; the status decides, and the caller gets
  // an error with code 1.
  Result failed;
  ZQRUserSafeNet::postResetTradePassWordWithCheck(sampleCheck(), failed.completion());
  ASSERT_TRUE(waitFor(failed));
  EXPECT_FALSE(failed.success);
  ASSERT_NE(failed.error(), nullptr);
  EXPECT_EQ(failed.error()->code(), 1);
}

TEST_F(ZQRUserSafeNetTest, FactorMustBeText) {
  auto& server = restServer();
  // A factor sent as a number is not converted to text, unlike the codes of the verification
  // reply; it counts as absent, just like a missing one.
  const std::pair<json, std::optional<std::string>> cases[] = {
      {json{{"result", 1}, {"data", {{"result", "F4C70R"}}}}, "F4C70R"},
      {json{{"result", 1}, {"data", {{"result", 12345}}}}, std::nullopt},
      {json{{"result", 1}, {"data", json::object()}}, std::nullopt},
  };
  for (const auto& [reply, factor] : cases) {
    server.route("/api/pay/passwordFactor", Reply::json(reply));
    Result r;
    ZQRUserSafeNet::fetchPassWordFactorWithComplete(r.completion());
    ASSERT_TRUE(waitFor(r));
    // A reply without a usable factor still succeeds and still yields a model, so callers must
    // look at the optional `result` before using it.
    ASSERT_TRUE(r.success);
    auto model = std::dynamic_pointer_cast<ZQRPassWordFactor>(r.object);
    ASSERT_NE(model, nullptr);
    EXPECT_EQ(model->result, factor) << reply.dump();
  }
}

}  // namespace
}  // namespace qf::session::test
