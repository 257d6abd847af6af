#pragma once

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "features/buy/ZQRSelectBankTableViewCell.h"
#include "features/cards/base/CardUserFlags.h"
#include "network/UiComponents.h"
#include "platform/crypto/Crypto.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/driver/ScreenDriver.h"
#include "session/ZQRUserInfoCenter.h"
#include "tests/session/SessionFixture.h"
#include "tests/support/net/PumpUntil.h"
#include "ui/UIApplicationMCAlertView.h"
#include "ui/ZQRUiComponents.h"

namespace qf::cards::test {

using nlohmann::json;
using platform::crypto::sha512Hex;
using qf::testing::RecordedRequest;
using qf::testing::Reply;
using uikit::driver::ScreenDriver;

inline Reply ok(const json& data) { return Reply::json({{"result", 1}, {"code", 0}, {"data", data}}); }
inline Reply refused(const std::string& message, int code = 500) {
  return Reply::json({{"result", 0}, {"code", code}, {"message", message}});
}

// A flag string with the given positions (counted from its end) set:
// 1 certified, 2 card bound, 6 trade password.
inline std::string flags(std::initializer_list<int> positions) {
  std::string s(16, '0');
  for (int p : positions) s[16 - p] = '1';
  return s;
}

inline const std::string kMyCards = "/api/user/myCards/v3/" + sha512Hex("0tk123v3") + "/tk123/0";
inline std::string payCards(const std::string& busiType) {
  return "/api/user/myCards/v4/" + sha512Hex(busiType + "1tk123v4") + "/tk123/1/" + busiType;
}
inline const std::string kBind = "/api/user/bindCard";
inline const std::string kSms = "/api/user/sendMessageCode";
inline const std::string kUserInfo = "/api/user/userInfo/";

// Card i of the test lists: ICBC cards "C<i>" ending in 000<i>.
inline json card(int i) {
  return {{"id", i},
          {"bankCardNoMask", "6222********000" + std::to_string(i)},
          {"bankCardType", "DEBIT"},
          {"bankName", "工商银行"},
          {"bankCode", "ICBC"},
          {"singleLimit", "5000000"},
          {"payCardId", "C" + std::to_string(i)}};
}
inline json cards(int n) {
  json list = json::array();
  for (int i = 1; i <= n; ++i) list.push_back(card(i));
  return list;
}

// "tk123" logged in as a certified user with a bound card and, unless a
// test says otherwise, a trade password; the backend answers the user
// info, both card lists, the bind and the SMS code as the test scripts
// them. The statistics show as logger lines.
class CardPagesFixture : public session::test::SessionFixture {
 protected:
  void SetUp() override {
    SessionFixture::SetUp();
    network::setUiComponents(std::make_shared<ui::ZQRUiComponents>());
    buy::ZQRSelectBankTableViewCell::registerLayout();
    // As the launcher wires it: the result overlay reads the session's flags.
    setCardUserFlags(session::ZQRUserInfoCenter::share());
    recordStatistics();
    makeTabs();
    backend().setDefault([this](const RecordedRequest& r) { return answer(r); });
    logIn("u1", "tk123");
    session::ZQRUserInfoCenter::share()->requestData();
    finish();
  }
  void TearDown() override {
    setCardUserFlags(nullptr);
    network::setUiComponents(nullptr);
    ui::UIApplicationMCAlertView::resetAlertWindow();
    SessionFixture::TearDown();
  }

  Reply answer(const RecordedRequest& r) {
    if (r.path.rfind(kUserInfo, 0) == 0) return ok(user);
    if (r.path == kMyCards) return myCards;
    if (r.path.rfind("/api/user/myCards/v4/", 0) == 0) return payCardList;
    if (r.path == kBind) return bindReply;
    if (r.path == kSms) return ok({{"result", true}});
    return refused("no such route", 404);
  }
  size_t requestsTo(const std::string& prefix) {
    size_t n = 0;
    for (const auto& r : backend().requests()) n += r.path.rfind(prefix, 0) == 0;
    return n;
  }
  // Lets the requests started so far and their completions finish.
  void finish() {
    settle();
    advance(0.1);
    settle();
    advance(1);
    settle();
  }
  bool shows(const std::string& text) const { return !ScreenDriver::findByText(text).empty(); }
  // The new-login box left as the user leaves it: "取消".
  void closeReLoginBox() {
    auto tapped = ScreenDriver::tap("取消");
    ASSERT_TRUE(tapped.ok) << tapped.error;
    advance(1);
  }
  void setTradePassword(bool has) {
    user["userProperties"] = has ? flags({1, 2, 6}) : flags({1, 2});
    session::ZQRUserInfoCenter::share()->requestData();
    finish();
  }
  // The logger's tar_page of the click, "" without one, "<none>" when the
  // click was not recorded.
  std::string clickTarget(const std::string& name) const {
    for (const auto& line : loggerLines) {
      if (line.rfind("统计---[" + name + "]", 0) != 0) continue;
      auto at = line.find("Event参数: ");
      if (at == std::string::npos) return "";
      auto props = json::parse(line.substr(at + std::string("Event参数: ").size()), nullptr, false);
      return props.is_object() && props.contains("tar_page") ? props["tar_page"].get<std::string>() : "";
    }
    return "<none>";
  }

  json user = {{"userProperties", flags({1, 2, 6})}, {"realUserName", "张三"}, {"cardId", "3301**********1234"}};
  Reply myCards = ok({{"result", cards(2)}});
  Reply payCardList = ok({{"result", cards(2)}});
  Reply bindReply = ok({{"result", true}, {"bank", card(7)}});
};

}  // namespace qf::cards::test
