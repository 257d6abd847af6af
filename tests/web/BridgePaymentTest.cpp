#include <gtest/gtest.h>

#include <any>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "features/buy/ZQRBridgePayments.h"
#include "features/buy/models/ZQRBasicParamsModel.h"
#include "features/buy/models/ZQRPayBasicParamsHandle.h"
#include "platform/crypto/Crypto.h"
#include "platform/partners/ShareService.h"
#include "platform/partners/WalletSdk.h"
#include "platform/runtime/Runtime.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageLoader.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/driver/ScreenDriver.h"
#include "session/ZQRUserInfoCenter.h"
#include "session/ZQRUserInfoModel.h"
#include "shell/services/ZQRShareHelper.h"
#include "tests/support/net/LoopbackServer.h"
#include "tests/support/net/PumpUntil.h"
#include "tests/support/net/ScopedTransportTimeout.h"
#include "tests/support/net/ServedPictures.h"
#include "tests/support/partners/RecordingShareService.h"
#include "tests/support/ui/RecordingImageLoader.h"
#include "tests/web/BridgeFixture.h"
#include "web/BridgePayments.h"

namespace qf::web::test {
namespace {

using json = nlohmann::json;
using platform::partners::WalletStandIn;
using qf::testing::RecordedRequest;
using qf::testing::RecordingShareService;
using qf::testing::Reply;
using uikit::driver::ScreenDriver;

// "tk123" logged in (unless a test logs out), buying's provider installed
// over the wallet stand-in with the pay basic parameters held, and a backend
// that answers the pay parameters and the certified card as scripted.
class BridgePaymentTest : public BridgeFixture {
 protected:
  void SetUp() override {
    BridgeFixture::SetUp();
    wallet = std::make_shared<WalletStandIn>();
    platform::partners::WalletSDKHeader::install(wallet);
    auto params = std::make_shared<buy::ZQRBasicParamsModel>();
    ASSERT_TRUE(params->initWithDictionary({{"serverURL", "https://pay.example"}, {"partnerId", "PID"}, {"appId", "AID"}}));
    buy::ZQRPayBasicParamsHandle::shareBasicParams().setBasicParamsModel(params);
    setBridgePayments(std::make_shared<buy::ZQRBridgePayments>());
    shares = std::make_shared<RecordingShareService>();
    platform::partners::ShareService::install(shares);
    images = std::make_shared<uikit::RecordingImageLoader>();
    uikit::ImageLoader::setShared(images);
    ASSERT_NO_FATAL_FAILURE(logInUnlocked("u7", "tk123", "0000000000000000"));
    // After the login, which scripts the user information its own way.
    backend().setDefault([this](const RecordedRequest& r) { return answer(r); });
    ASSERT_NO_FATAL_FAILURE(show(webPage()));
  }
  void TearDown() override {
    uikit::ImageLoader::setShared(nullptr);
    platform::partners::ShareService::install(nullptr);
    platform::partners::WalletSDKHeader::install(nullptr);
    buy::ZQRPayBasicParamsHandle::shareBasicParams().setBasicParamsModel(std::make_shared<buy::ZQRBasicParamsModel>());
    BridgeFixture::TearDown();
  }

  Reply answer(const RecordedRequest& r) {
    if (r.path.rfind("/api/user/userInfo/", 0) == 0) {
      return Reply::json({{"result", 1}, {"code", 0}, {"data", {{"userProperties", "0000000000000000"}}}});
    }
    if (r.path == "/api/order/getPayParams/") return payParamsReply;
    if (r.path.rfind("/api/user/myCertCard/", 0) == 0) return cardReply;
    return Reply::json({{"result", 0}, {"code", 404}, {"message", "no such route"}}, 404);
  }
  std::vector<RecordedRequest> requestsTo(const std::string& prefix) {
    std::vector<RecordedRequest> found;
    for (const auto& r : backend().requests()) {
      if (r.path.rfind(prefix, 0) == 0) found.push_back(r);
    }
    return found;
  }
  void finish() {
    settle();
    advance(1);
    settle();
  }
  // The page back on top of the Home tab, as the user sees it again.
  void reshow() {
    const auto stack = navs[0]->viewControllers();
    if (stack.back() != page) {
      navs[0]->popToRoot(false);
      navs[0]->push(page, false);
      advance(0.1);
    }
  }
  // The parameters the wallet was opened with last; none when it was not.
  std::optional<json> walletPayParams() const {
    for (auto it = wallet->calls().rbegin(); it != wallet->calls().rend(); ++it) {
      if (it->arguments.is_object() && it->arguments.contains("payParams")) return it->arguments["payParams"];
    }
    return std::nullopt;
  }

  std::shared_ptr<WalletStandIn> wallet;
  std::shared_ptr<RecordingShareService> shares;
  std::shared_ptr<uikit::RecordingImageLoader> images;
  Reply payParamsReply = Reply::json({{"result", 1},
                                      {"code", 0},
                                      {"data",
                                       {{"tradeList", "TL"},
                                        {"tradeType", "TT"},
                                        {"requestNo", "RN"},
                                        {"totalAmout", "100.00"},
                                        {"outerTradeNoList", ""},
                                        {"sign", "SG"},
                                        {"signType", "RSA"},
                                        {"allowedBankCards", "ICBC"}}}});
  Reply cardReply = Reply::json({{"result", 1}, {"code", 0}, {"data", {{"id", 9}, {"bankName", "工行"}}}});
};

TEST_P(BridgePaymentTest, FetchesAnOrdersPayParameters) {
  const json request = {{"actionType", "getPayParams"}, {"params", {{"orderCode", "OC1"}}}, {"callback", "cb"}};
  send(request);
  finish();
  auto sent = requestsTo("/api/order/getPayParams/");
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].method, "GET");
  auto query = sent[0].paramMap();
  EXPECT_EQ(query["version"], "v1");
  EXPECT_EQ(query["token"], "tk123");
  EXPECT_EQ(query["orderCode"], "OC1");
  EXPECT_EQ(query["appKey"],
            "4096bb9695271c8633f7e5b230c0d689798dd4dfaa7d0c73a1b602ccf8e1d41ab2247f78c82cc746642dca077e2d52e1850bb6f70a1"
            "4e8c72d0759c30aecf44b");
  EXPECT_EQ(query["appKey"], platform::crypto::sha512Hex("OC1tk123v1"));
  EXPECT_EQ(calls(), json::array({json::array({"cb", 1,
                                               {{"trade_list", "TL"},
                                                {"trade_type", "TT"},
                                                {"request_no", "RN"},
                                                {"amount", "100.00"},
                                                {"sign", "SG"},
                                                {"sign_type", "RSA"},
                                                {"allowedBankCards", "ICBC"},
                                                {"token", "tk123"},
                                                {"channel", "SDK"}}})}))
      << "an empty text is left out";

  payParamsReply = Reply::json({{"result", 0}, {"code", 4002}, {"message", "订单不存在"}});
  send(request);
  finish();
  EXPECT_EQ(calls(), json::parse(R"([["cb", 0, {"code": 4002, "message": "订单不存在"}]])"));
  EXPECT_FALSE(ScreenDriver::findByText("订单不存在").empty()) << ScreenDriver::dump();

  send({{"actionType", "getPayParams"}, {"params", {{"orderCode", ""}}}, {"callback", "cb"}});
  EXPECT_EQ(alertsOf(calls()), std::vector<std::string>{"orderCode参数非法："});

  // Logged out: nothing is sent.
  logOutThroughKit();
  settle();
  send(request);
  finish();
  EXPECT_EQ(requestsTo("/api/order/getPayParams/").size(), 2u);
  EXPECT_EQ(calls(), json::parse(R"([["cb", 0, {"code": 1014, "message": "长时间未登录，请重新登录"}]])"));
}

TEST_P(BridgePaymentTest, RefusesPayParametersOfTheWrongKinds) {
  const json valid = {{"payParams", {{"sign", "S"}}}, {"repay", 0}, {"busiType", 1}};
  struct Row {
    const char* name;
    json params;
    std::string alert;
  };
  auto with = [&valid](const char* key, const json& value) {
    json params = valid;
    params[key] = value;
    return params;
  };
  json noBusiType = valid;
  noBusiType.erase("busiType");
  json noPayParams = valid;
  noPayParams.erase("payParams");
  const Row rows[] = {
      {"empty payParams", with("payParams", json::object()), "payParams参数非法：{}"},
      {"no payParams", noPayParams, "payParams参数非法：(null)"},
      {"payParams text", with("payParams", "{\"a\":1}"), "payParams参数非法：{\"a\":1}"},
      {"repay text", with("repay", "1"), "repay参数非法：1"},
      {"repay null", with("repay", nullptr), "repay参数非法：<null>"},
      {"no busiType", noBusiType, "busiType参数非法:(null)"},
      {"busiType text", with("busiType", "1"), "busiType参数非法:1"},
      {"card that does not fit the card model",
       with("selectedCard", json::parse(R"({"id": {"x": 1}, "bankCardNoMask": ["x"]})")),
       R"(传入银行卡参数：{"bankCardNoMask":["x"],"id":{"x":1}}，出错："bankCardNoMask" is not a text)"},
      {"card id that is no number", with("selectedCard", json::parse(R"({"id": [5]})")),
       R"(传入银行卡参数：{"id":[5]}，出错："id" is not a number)"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    send({{"actionType", "pay"}, {"params", row.params}, {"callback", "cb"}});
    finish();
    EXPECT_EQ(alertsOf(calls()), std::vector<std::string>{row.alert});
  }
  EXPECT_TRUE(wallet->calls().empty());
  EXPECT_TRUE(requestsTo("/api/user/myCertCard/").empty());
  EXPECT_FALSE(session::ZQRUserInfoCenter::share()->userModel->selectBankCard()) << "no card was taken";
}

TEST_P(BridgePaymentTest, PaysWithTheGivenCardOrTheCertifiedOne) {
  const json payParams = {{"sign", "S1"}, {"amount", "1.00"}};
  // A card handed over: it becomes the selected card, no card is asked for.
  send({{"actionType", "pay"},
        {"params", {{"payParams", payParams}, {"repay", true}, {"busiType", 2}, {"selectedCard", {{"id", 5}}}}},
        {"callback", "cb"}});
  finish();
  auto selected = session::ZQRUserInfoCenter::share()->userModel->selectBankCard();
  ASSERT_TRUE(selected);
  EXPECT_EQ(selected->bankCardId, 5);
  EXPECT_TRUE(requestsTo("/api/user/myCertCard/").empty());
  auto opened = walletPayParams();
  ASSERT_TRUE(opened);
  EXPECT_EQ((*opened)["sign"], "S1");
  EXPECT_TRUE(wallet->hasOpenOrder());
  wallet->reportCancel();
  finish();
  reshow();
  wallet->clearCalls();

  // An empty card: the certified card of the business type is fetched.
  send({{"actionType", "pay"},
        {"params", {{"payParams", payParams}, {"repay", 0}, {"busiType", 1}, {"selectedCard", json::object()}}},
        {"callback", "cb"}});
  finish();
  auto asked = requestsTo("/api/user/myCertCard/");
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0].path,
            "/api/user/myCertCard/v3/"
            "2a712224b07bda87c2322e0a1e47ed3fbd50fd6c29f5b7c3458921558f44d1d3e26a14ebd86b75ab71971e24118a09e2908e86dc31fe6"
            "11798e5e984719c5b45/tk123/1");
  auto card = session::ZQRUserInfoCenter::share()->userModel->defaultBankCard();
  ASSERT_TRUE(card);
  EXPECT_EQ(card->bankCardId, 9);
  ASSERT_TRUE(walletPayParams());
  wallet->reportCancel();
  finish();
  reshow();
  wallet->clearCalls();
  calls();

  // The card cannot be fetched: the page hears why, nothing is paid.
  cardReply = Reply::json({{"result", 0}, {"code", 5001}, {"message", "没有认证卡"}});
  send({{"actionType", "pay"},
        {"params", {{"payParams", payParams}, {"repay", 0}, {"busiType", 1}}},
        {"callback", "cb"}});
  finish();
  EXPECT_EQ(calls(), json::parse(R"([["cb", 1, {"message": "没有认证卡"}]])"));
  EXPECT_FALSE(walletPayParams());

  // Logged out: nothing is sent either.
  logOutThroughKit();
  settle();
  send({{"actionType", "pay"}, {"params", {{"payParams", payParams}, {"repay", 0}, {"busiType", 1}}}, {"callback", "cb"}});
  finish();
  EXPECT_EQ(requestsTo("/api/user/myCertCard/").size(), 2u);
  EXPECT_EQ(calls(), json::parse(R"([["cb", 1, {"message": "长时间未登录，请重新登录"}]])"));
}

TEST_P(BridgePaymentTest, RepliesThePayServicesOutcome) {
  const json result = {{"bank_code", "ICBC"},   {"card_no", "6222"},         {"pay_amount", "1.00"},
                       {"processTime", "12:00"}, {"error_message", "余额不足"}, {"other", 1}};
  struct Row {
    int64_t status;
    json reply;
  };
  const Row rows[] = {
      {0, json::parse(R"([["cb", 0, {"bankCode": "ICBC", "cardNo": "6222", "payAmount": "1.00", "processTime": "12:00"}]])")},
      {1, json::parse(R"([["cb", 1, {"message": "余额不足"}]])")},
      {3, json::parse(R"([["cb", 3, {"message": "余额不足"}]])")},
      {2, json::parse(R"([["cb", 2]])")},
      {5, json::parse(R"([["cb", 5]])")},
  };
  const json request = {{"actionType", "pay"},
                        {"params", {{"payParams", {{"sign", "S"}}}, {"repay", 0}, {"busiType", 1}, {"selectedCard", {{"id", 5}}}}},
                        {"callback", "cb"}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.status);
    send(request);
    finish();
    ASSERT_TRUE(wallet->hasOpenOrder());
    wallet->reportResult(result, row.status);
    finish();
    EXPECT_EQ(calls(), row.reply);
    reshow();
  }
  // Leaving the pay screen: back to the web page, then 4.
  send(request);
  finish();
  navs[0]->push(std::make_shared<uikit::ViewController>(), false);
  wallet->reportCancel();
  finish();
  EXPECT_EQ(navs[0]->viewControllers().back(), page);
  EXPECT_EQ(calls(), json::parse(R"([["cb", 4]])"));

  // Without the buying subsystem nothing is paid: the page hears 4.
  setBridgePayments(nullptr);
  wallet->clearCalls();
  send(request);
  finish();
  EXPECT_TRUE(wallet->calls().empty());
  EXPECT_EQ(calls(), json::parse(R"([["cb", 4]])"));
}

TEST_P(BridgePaymentTest, SharesToTheNamedPlatform) {
  const std::pair<const char*, int64_t> platforms[] = {
      {"WechatSession", 1}, {"TencentQQ", 2}, {"SinaWeibo", 3}, {"TencentQZone", 4}, {"WechatTimeline", 5},
  };
  for (const auto& [type, number] : platforms) {
    SCOPED_TRACE(type);
    send({{"actionType", "share"},
          {"params", {{"type", type}, {"title", "T"}, {"url", "https://u"}, {"describe", "D"}, {"param", {{"k", 1}}}}},
          {"callback", "cb"}});
    ASSERT_FALSE(shares->shares.empty());
    const auto& share = shares->shares.back();
    EXPECT_EQ(share.platform, shell::ZQRShareHelper::platformForType(number));
    EXPECT_EQ(share.page.title, "T");
    EXPECT_EQ(share.page.webpageUrl, "https://u");
    EXPECT_EQ(share.page.description, "D");
    ASSERT_TRUE(share.image());
    EXPECT_EQ(share.image()->name(), "public_default_pic") << "no img";
    EXPECT_EQ(calls(), json::parse(R"([["cb", 1, {"k": 1}]])"));
  }
  const size_t shared = shares->shares.size();
  send({{"actionType", "share"}, {"params", {{"type", "Wechat"}, {"param", "p"}}}, {"callback", "cb"}});
  EXPECT_EQ(calls(), json::parse(R"([["cb", 0, "p"]])"));
  EXPECT_EQ(shares->shares.size(), shared) << "nothing shared";

  // The image is downloaded first; a failed download takes the app's image.
  auto delivered = uikit::Image::solid(uikit::Color::white(), {10, 10});
  for (bool succeeds : {true, false}) {
    SCOPED_TRACE(succeeds);
    send({{"actionType", "share"}, {"params", {{"type", "TencentQQ"}, {"img", "https://img/x.png"}}}, {"callback", "cb"}});
    EXPECT_EQ(shares->shares.size(), shared) << "not before the image";
    ASSERT_EQ(images->deliver("https://img/x.png", succeeds ? delivered : nullptr), 1u);
    pump();
    ASSERT_EQ(shares->shares.size(), shared + 1);
    if (succeeds) {
      EXPECT_EQ(shares->shares.back().image(), delivered);
    } else {
      ASSERT_TRUE(shares->shares.back().image());
      EXPECT_EQ(shares->shares.back().image()->name(), "public_default_pic");
    }
    shares->shares.pop_back();
    EXPECT_EQ(calls(), json::parse(R"([["cb", 1, null]])"));
  }
  shares->fail = true;
  send({{"actionType", "share"}, {"params", {{"type", "SinaWeibo"}, {"param", 2}}}, {"callback", "cb"}});
  EXPECT_EQ(calls(), json::parse(R"([["cb", 0, 2]])"));
  shares->fail = false;

  send({{"actionType", "share"}, {"params", {{"title", "T"}}}, {"callback", "cb"}});
  EXPECT_EQ(alertsOf(calls()), std::vector<std::string>{"type参数非法：(null)"});

  // The share object of the page's own share function.
  run("native.SNSShare('WechatTimeline', JSON.stringify({title: 't', src: 'https://s', discribe: 'd', url: 'no'}), "
      "{n: [1]})");
  ASSERT_FALSE(shares->shares.empty());
  EXPECT_EQ(shares->shares.back().page.title, "t");
  EXPECT_EQ(shares->shares.back().page.webpageUrl, "https://s");
  EXPECT_EQ(shares->shares.back().page.description, "d");
  EXPECT_EQ(calls(), json::parse(R"([["SNSShareResult", 1, {"n": [1]}]])"));
  // Arguments of the wrong kinds leave values out, or show the type error.
  run("native.SNSShare('TencentQQ', '[1]')");
  EXPECT_EQ(shares->shares.back().page.title, "");
  EXPECT_EQ(calls(), json::parse(R"([["SNSShareResult", 1, null]])"));
  run("native.SNSShare(5, {}, 'p')");
  EXPECT_EQ(alertsOf(calls()), std::vector<std::string>{"type参数非法：5"});
}

// The picture to share comes through the app's own loader: one at a
// server that accepts and never answers ends at the transport's default,
// and the share is made with the app's picture and called back.
TEST_P(BridgePaymentTest, ASharesPictureWhoseServerNeverAnswersSharesTheAppsPicture) {
  qf::testing::RealImageLoader real;
  // Served as the platform's pictures are: over TLS, under its pin.
  auto silent = qf::testing::LoopbackServer::tls(certificate());
  silent->hold();
  qf::testing::ScopedTransportTimeout quiet(1);
  const size_t before = shares->shares.size();
  send({{"actionType", "share"},
        {"params", {{"type", "TencentQQ"}, {"img", silent->baseUrl() + "/picture.png"}}},
        {"callback", "cb"}});
  ASSERT_TRUE(qf::testing::pumpUntil([&] { return shares->shares.size() > before; }));
  silent->release();
  EXPECT_EQ(silent->requestCount(), 1u) << "the picture was asked for";
  ASSERT_TRUE(shares->shares.back().image());
  EXPECT_EQ(shares->shares.back().image()->name(), "public_default_pic");
  pump();
  EXPECT_EQ(calls(), json::parse(R"([["cb", 1, null]])"));
}

TEST_P(BridgePaymentTest, PutsAShareButtonIntoTheBar) {
  auto button = [&]() -> std::shared_ptr<uikit::Button> {
    auto& items = page->navigationItem().rightBarButtonItems;
    return items.empty() ? nullptr : std::dynamic_pointer_cast<uikit::Button>(items.back()->customView());
  };
  send({{"actionType", "shareConfig"}, {"params", {{"visible", 1}, {"handle", "onShare"}}}});
  auto shown = button();
  ASSERT_TRUE(shown);
  EXPECT_EQ(shown->frame().size.width, 60);
  EXPECT_EQ(shown->frame().size.height, 40);
  ASSERT_TRUE(shown->currentImage());
  EXPECT_EQ(shown->currentImage()->name(), "share");
  ASSERT_TRUE(ScreenDriver::tapView(shown)) << ScreenDriver::dump();
  pump();
  EXPECT_EQ(calls(), json::parse(R"([["onShare"]])"));

  send({{"actionType", "shareConfig"}, {"params", {{"visible", 0}, {"handle", "onShare"}}}});
  EXPECT_FALSE(button());

  send({{"actionType", "shareConfig"}, {"params", {{"visible", true}}}});
  ASSERT_TRUE(button());
  ASSERT_TRUE(ScreenDriver::tapView(button()));
  pump();
  EXPECT_EQ(calls(), json::array()) << "no handle, nothing called";

  for (const json& params : {json::object(), json({{"visible", "1"}})}) {
    send({{"actionType", "shareConfig"}, {"params", params}});
    EXPECT_EQ(alertsOf(calls()), std::vector<std::string>{"没有visible参数"});
  }
}

TEST_P(BridgePaymentTest, KeepsTokensAndPayParametersOutOfTheLog) {
  send({{"actionType", "getPayParams"}, {"params", {{"orderCode", "OC1"}}}, {"callback", "cb"}});
  finish();
  send({{"actionType", "pay"},
        {"params", {{"payParams", {{"sign", "SECRET-SIGN"}}}, {"repay", 0}, {"busiType", 1}}},
        {"callback", "cb"}});
  finish();
  wallet->reportResult({{"card_no", "6222000011112222"}}, 0);
  finish();
  EXPECT_EQ(calls().size(), 2u);
  std::vector<std::string> lines = loggerLines;
  for (const auto& report : platform::Runtime::reports()) lines.push_back(report.message);
  for (const auto& line : lines) {
    for (const char* secret : {"tk123", "SECRET-SIGN", "OC1", "6222000011112222", "cb(", "ICBC"}) {
      EXPECT_EQ(line.find(secret), std::string::npos) << line;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Kinds, BridgePaymentTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "Modern" : "Legacy"; });

}  // namespace
}  // namespace qf::web::test
