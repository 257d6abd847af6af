/*
 * Checks how a message code is requested, counted down and confirmed, using MesCodeBtn and
 * ShortMsSendBox against the loopback server. A tap validates the phone number, sends the request
 * for the button's kind and, if the code is accepted, stores a date mark and starts a 60 second
 * countdown. The mark lives in the shared user defaults, so a button created later picks up the
 * same countdown whatever its kind. Tests therefore remove or overwrite the mark when they need a
 * fresh button. The box tests follow the typed code through the confirm callbacks until the box
 * closes.
 */
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "features/holdings/net/ZQRNetworkClientCurrent.h"
#include "network/Functions.h"
#include "platform/runtime/Device.h"
#include "platform/runtime/RunLoop.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/TouchInjector.h"
#include "session/HoldingsMessageCode.h"
#include "session/MesCodeBtn.h"
#include "session/ShortMsSendBox.h"
#include "session/ZQRSingleFiled.h"
#include "tests/session/security/SecurityFixture.h"
#include "ui/Circle.h"
#include "ui/LongPressButton.h"

namespace qf::session::test {
namespace {

using nlohmann::json;
using platform::UserDefaults;
using qf::testing::Reply;

const json kAccepted{{"result", 1}, {"data", {{"result", true}}}};

class ShortMessageTest : public SecurityFixture {
 protected:
  void SetUp() override {
    SecurityFixture::SetUp();
    // The redemption kind gets its request through this installed object, so it must be in place
    // before such a button is tapped.
    setHoldingsMessageCode(std::make_shared<holdings::CurrentMessageCode>());
    auto& server = restServer();
    server.route("/api/user/sendMessageCode", Reply::json(kAccepted));
    server.route("/api/pay/sendMessageCode", Reply::json(kAccepted));
    // The order route answers with the number 1 where the other two answer true, which lets the
    // tests cover both forms of acceptance.
    server.route("/api/order/sendMessageCode/", Reply::json({{"result", 1}, {"data", {{"result", 1}}}}));
  }
  void TearDown() override {
    setHoldingsMessageCode(nullptr);
    SecurityFixture::TearDown();
  }

  // Without a phone the block stays unset, which differs from a block that returns an empty
  // string; the phone checks need both cases.
  std::shared_ptr<MesCodeBtn> button(int kind, std::optional<std::string> phone = std::nullopt) {
    auto b = MesCodeBtn::initWithXY(10, 100);
    b->kind = kind;
    if (phone) b->phoneNumBlock = [p = *phone] { return p; };
    page->view()->addSubview(b);
    return b;
  }
  std::string title(const MesCodeBtn& b) const { return b.currentTitle(); }
  // Taps and waits until the request is over (the button leaves "获取中....").
  void tapAndSettle(const std::shared_ptr<MesCodeBtn>& b) {
    ASSERT_TRUE(ScreenDriver::tapView(b));
    // The title changes from "获取中...." on success and on failure alike, so this works for refused
    // requests too.
    ASSERT_TRUE(settle([&] { return title(*b) != "获取中...."; }));
  }
  static UserDefaults& defaults() { return UserDefaults::standard(); }
};

TEST_F(ShortMessageTest, EachKindSendsItsRequest) {
  auto& server = restServer();
  tapAndSettle(button(MesCodeBtn::kBankCard, "13800138000"));
  auto bank = *server.lastRequest();
  EXPECT_EQ(bank.method, "POST");
  EXPECT_EQ(bank.path, "/api/user/sendMessageCode");
  auto params = bank.paramMap();
  EXPECT_EQ(params["telephone"], "13800138000");
  EXPECT_EQ(params["platform"], "1");
  EXPECT_EQ(params["blackBox"], "bb");
  EXPECT_EQ(params["token"], "tk123");
  EXPECT_TRUE(params.count("appKey"));

  // The accepted request above left its mark. Without this removal the next button would come up
  // counting down, and its tap would send nothing.
  defaults().removeObjectForKey(MesCodeBtn::kDateMark);
  tapAndSettle(button(MesCodeBtn::kTradePassword));
  auto pay = *server.lastRequest();
  EXPECT_EQ(pay.path, "/api/pay/sendMessageCode");
  EXPECT_EQ(pay.paramMap()["template"], "SET_PAYPASSWD");

  defaults().removeObjectForKey(MesCodeBtn::kDateMark);
  auto redeem = button(MesCodeBtn::kRedemption);
  tapAndSettle(redeem);
  auto order = *server.lastRequest();
  EXPECT_EQ(order.method, "POST");
  EXPECT_EQ(order.path, "/api/order/sendMessageCode/");
  auto orderParams = order.paramMap();
  // Its own digest over exactly these four, not the request core's signature.
  EXPECT_EQ(orderParams.size(), 5u);
  // The fifth entry is `appKey` itself, so the digest is recomputed here from the other four
  // values.
  EXPECT_EQ(orderParams["appKey"], network::ZQRNetworkManager::makeAppKey(
                                       json{{"version", "v1"}, {"token", "tk123"}, {"platform", "1"}, {"blackBox", "bb"}}));
  EXPECT_EQ(title(*redeem), "60秒") << "a non-zero numeric result is an accepted code";
}

TEST_F(ShortMessageTest, PhoneIsCheckedBeforeAnythingIsSent) {
  struct Case {
    const char* name;
    int kind;
    std::optional<std::string> phone;
    const char* message;  // nullptr: sent
  };
  const Case cases[] = {
      {"empty", MesCodeBtn::kBankCard, "", "请输入手机号"},
      {"no_closure", MesCodeBtn::kBankCard, std::nullopt, "请输入手机号"},
      {"ten_digits", MesCodeBtn::kBankCard, "1380013800", "手机号格式错误!"},
      {"not_starting_with_1", MesCodeBtn::kBankCard, "23800138000", "手机号格式错误!"},
      {"trade_with_bad_phone", MesCodeBtn::kTradePassword, "123", "手机号格式错误!"},
      {"valid", MesCodeBtn::kBankCard, "13800138000", nullptr},
      {"trade_without_closure", MesCodeBtn::kTradePassword, std::nullopt, nullptr},
      {"redeem_without_closure", MesCodeBtn::kRedemption, std::nullopt, nullptr},
  };
  auto& server = restServer();
  for (const auto& c : cases) {
    defaults().removeObjectForKey(MesCodeBtn::kDateMark);
    // Comparing with a count taken for each case shows whether this very tap sent a request.
    const size_t before = server.requestCount();
    auto b = button(c.kind, c.phone);
    ASSERT_TRUE(ScreenDriver::tapView(b)) << c.name;
    if (c.message) {
      runUntilIdle();
      EXPECT_TRUE(shows(c.message)) << c.name;
      EXPECT_EQ(server.requestCount(), before) << c.name;
      EXPECT_EQ(title(*b), "获取验证码") << c.name;
      EXPECT_TRUE(b->enabled()) << c.name;
    } else {
      // The request count can rise while the button still waits for its reply, so both conditions
      // must hold before the title is checked.
      ASSERT_TRUE(settle([&] { return server.requestCount() == before + 1 && title(*b) != "获取中...."; })) << c.name;
      EXPECT_EQ(title(*b), "60秒") << c.name;
    }
    advance(5);  // the alert goes
    b->removeFromSuperview();
  }
}

TEST_F(ShortMessageTest, TitlesFollowTheRequestAndTheCountdown) {
  auto& server = restServer();
  auto press = ui::LongPressButton::initWithOff(300, "确认", nullptr);
  page->view()->addSubview(press);
  auto b = button(MesCodeBtn::kBankCard, "13800138000");
  b->press = press;
  int started = 0;
  b->startBlock = [&](MesCodeBtn&) { ++started; };
  // Holding the reply keeps the request open, so the state between the tap and the answer can be
  // examined.
  server.hold();
  ASSERT_TRUE(ScreenDriver::tapView(b));
  ASSERT_TRUE(server.waitForHeldRequest());
  EXPECT_EQ(title(*b), "获取中....");
  EXPECT_FALSE(b->enabled());
  EXPECT_TRUE(press->isRequesting());
  // While the request runs a view with this tag lies in the window; it must be gone again after
  // the reply.
  EXPECT_NE(window->viewWithTag(network::Functions::kTopVisionTag), nullptr) << "touches are blocked";
  server.release();
  ASSERT_TRUE(settle([&] { return !press->isRequesting(); }));
  EXPECT_EQ(window->viewWithTag(network::Functions::kTopVisionTag), nullptr);
  EXPECT_EQ(started, 1);
  EXPECT_EQ(title(*b), "60秒");
  EXPECT_TRUE(b->running());
  ASSERT_TRUE(defaults().dateForKey(MesCodeBtn::kDateMark).has_value());
  // The mark is the wall time of the main loop, which is the clock later buttons measure its age
  // against.
  EXPECT_NEAR(*defaults().dateForKey(MesCodeBtn::kDateMark), platform::RunLoop::main().wallSeconds(), 1);
  // 60 - 59 leaves one second, and the button stays disabled until that last second has passed.
  advance(59);
  EXPECT_EQ(title(*b), "1秒");
  EXPECT_FALSE(b->enabled());
  advance(1);
  EXPECT_EQ(title(*b), "重新发送");
  EXPECT_TRUE(b->enabled());
  EXPECT_FALSE(b->running());
}

TEST_F(ShortMessageTest, CountdownResumesFromTheSharedMark) {
  auto& server = restServer();
  tapAndSettle(button(MesCodeBtn::kBankCard, "13800138000"));
  const size_t sent = server.requestCount();
  advance(20);
  auto box = ShortMsSendBox::initWithAction(nullptr);
  // The box's button is of another kind than the one that sent the request, which shows that the
  // mark is not kept per kind.
  box->sendBtn->kind = MesCodeBtn::kTradePassword;
  runUntilIdle();
  // The mark is 20 seconds old, so 60 - 20 = 40 seconds remain.
  EXPECT_EQ(title(*box->sendBtn), "40秒");
  int shown = 0;
  // While a countdown is running the start block is called straight away and no new request is
  // made, so the box can reopen for the code already sent.
  box->sendBtn->sendMesWithStartBlock([&](MesCodeBtn&) {
    ++shown;
    box->show();
  });
  EXPECT_EQ(shown, 1) << "at once";
  runUntilIdle();
  EXPECT_EQ(server.requestCount(), sent);
  EXPECT_TRUE(shows("请输入验证码"));
  box->hiden();
  advance(1);

  struct Case {
    const char* name;
    double age;  // seconds since the mark; negative: in the future
    const char* title;
    bool markKept;
  };
  const Case cases[] = {
      {"partial_second", 17.3, "42秒", true},
      {"just_expired", 60, "获取验证码", false},
      {"long_ago", 3600, "获取验证码", false},
      {"future", -30, "获取验证码", false},
  };
  for (const auto& c : cases) {
    // A negative age puts the mark ahead of the clock, as after the clock was set back; such a
    // mark is discarded instead of giving a countdown longer than 60 seconds.
    defaults().setDate(MesCodeBtn::kDateMark, platform::RunLoop::main().wallSeconds() - c.age);
    auto b = button(MesCodeBtn::kBankCard, "13800138000");
    runUntilIdle();
    // An age of 17.3 leaves 42.7 seconds, shown as 42 with the fraction dropped.
    EXPECT_EQ(title(*b), c.title) << c.name;
    EXPECT_EQ(b->enabled(), !c.markKept) << c.name;
    EXPECT_EQ(defaults().hasKey(MesCodeBtn::kDateMark), c.markKept) << c.name;
    if (c.markKept) {
      // From 42 the count reaches 1 after 41 more seconds and ends one second later, at an age of
      // 59.3; the dropped fraction is not waited for.
      advance(41);
      EXPECT_EQ(title(*b), "1秒") << c.name;
      advance(1);
      EXPECT_EQ(title(*b), "重新发送") << c.name;
    }
    b->removeFromSuperview();
  }
  // A string under the date key stands for a damaged entry. The new button must remove it and be
  // ready at once, before the loop has run.
  defaults().setString(MesCodeBtn::kDateMark, "yesterday");
  auto b = button(MesCodeBtn::kBankCard, "13800138000");
  EXPECT_TRUE(b->enabled());
  EXPECT_FALSE(defaults().hasKey(MesCodeBtn::kDateMark)) << "a mark of another type is removed";
}

TEST_F(ShortMessageTest, RefusalsAndFailuresLeaveTheButtonReady) {
  struct Case {
    const char* name;
    Reply reply;
    std::optional<std::string> shown;
  };
  const Case cases[] = {
      {"refused", Reply::json({{"result", 1}, {"data", {{"result", false}, {"message", "发送过于频繁"}}}}), "发送过于频繁"},
      {"no_result", Reply::json({{"result", 1}, {"data", {{"message", "稍后再试"}}}}), "稍后再试"},
      {"refused_silently", Reply::json({{"result", 1}, {"data", {{"result", false}}}}), std::nullopt},
      {"server_error", Reply::json({{"result", 0}, {"code", 3001}, {"message", "服务繁忙"}}), "服务繁忙"},
      {"transport", Reply::json(kAccepted, 500), "网络连接失败，请稍后重试"},
  };
  auto& server = restServer();
  for (const auto& c : cases) {
    // Routing the same path again replaces its reply, so each case gets its own answer.
    server.route("/api/user/sendMessageCode", c.reply);
    int started = 0;
    auto b = button(MesCodeBtn::kBankCard, "13800138000");
    b->startBlock = [&](MesCodeBtn&) { ++started; };
    tapAndSettle(b);
    EXPECT_EQ(title(*b), "重新发送") << c.name;
    EXPECT_TRUE(b->enabled()) << c.name;
    EXPECT_FALSE(b->running()) << c.name;
    // The start block belongs to an accepted code; a box opened from it would otherwise ask for a
    // code that was not sent.
    EXPECT_EQ(started, 0) << c.name;
    // A mark left here would lock the button of the next case for a minute.
    EXPECT_FALSE(defaults().hasKey(MesCodeBtn::kDateMark)) << c.name;
    if (c.shown) {
      EXPECT_TRUE(shows(*c.shown)) << c.name;
    } else {
      EXPECT_FALSE(shows("网络失败")) << c.name << ": nothing stands in for a missing message";
    }
    advance(5);
    b->removeFromSuperview();
  }
  // An expired session offers the new login.
  server.route("/api/user/sendMessageCode", Reply::json({{"result", 0}, {"code", 1014}}));
  auto b = button(MesCodeBtn::kBankCard, "13800138000");
  tapAndSettle(b);
  EXPECT_TRUE(b->enabled());
  // The offer of a new login is not up when the request ends; it appears after a short delay,
  // within the quarter second advanced below.
  EXPECT_FALSE(shows("重新登录"));
  advance(0.25);
  EXPECT_TRUE(shows("重新登录"));
  // Dismissing the alert keeps it from staying on screen when the test ends.
  ASSERT_TRUE(ScreenDriver::tap("取消"));
  advance(1);
}

TEST_F(ShortMessageTest, ButtonFreedMidCountdownIsForgotten) {
  auto b = button(MesCodeBtn::kBankCard, "13800138000");
  tapAndSettle(b);
  ASSERT_EQ(title(*b), "60秒");
  std::weak_ptr<MesCodeBtn> weak = b;
  b->removeFromSuperview();
  b.reset();
  // Once the page and the local pointer let go, nothing may still own the button; a countdown
  // holding a strong reference would fail here.
  EXPECT_TRUE(weak.expired());
  // Runs past the end of the 60 seconds, so a tick still scheduled for the freed button would fire
  // during the test.
  advance(61);
}

TEST_F(ShortMessageTest, SendBoxLayoutAndMaskedPhone) {
  auto box = ShortMsSendBox::initWithAction(nullptr);
  EXPECT_EQ(box->frame().size, (uikit::Size{260, 200}));
  // The field keeps 16 points on either side: 16 + 228 + 16 = 260, the width of the box.
  EXPECT_EQ(box->filed->frame(), (uikit::Rect{16, 87.5, 228, 40}));
  EXPECT_EQ(box->filed->placeholder, "输入短信验证码");
  EXPECT_EQ(box->sendBtn->frame(), (uikit::Rect{134, 87.5, 100, 40}));
  // The confirm button fills the bottom, from 150 to 150 + 50 = 200.
  EXPECT_EQ(box->btn->frame(), (uikit::Rect{0, 150, 260, 50}));
  EXPECT_EQ(box->infoLabel->frame(), (uikit::Rect{16, 65, 228, 12.5}));
  EXPECT_EQ(box->viewWithTag(ShortMsSendBox::kCloseTag)->frame(), (uikit::Rect{214, 10, 30, 30}));
  EXPECT_DOUBLE_EQ(box->offHeight(), 667.0 / 5);
  // offHeight() is read again on the same box, so it must follow the current screen and not a
  // value stored at creation: 480 / 5 - 50 = 46.
  platform::Device::current().screen = {320, 480, 2};
  EXPECT_DOUBLE_EQ(box->offHeight(), 480.0 / 5 - 50) << "higher on the smallest screen";
  platform::Device::resetCurrent();

  const std::pair<const char*, std::optional<std::string>> phones[] = {
      {"13800138000", "138****000"}, {"12345", "123****345"}, {"1234", std::nullopt}, {"", std::nullopt}};
  // The mask keeps the first three and last three characters around four stars. With "12345" the
  // two parts overlap and the 3 appears twice, while "1234" is too short and gives no mask.
  for (const auto& [phone, masked] : phones) EXPECT_EQ(ShortMsSendBox::markPhone(phone), masked) << phone;
  box->setPhoneNumber("13800138000");
  EXPECT_EQ(box->infoLabel->text(), "验证码已发送到:138****000");
  auto small = ShortMsSendBox::initWithAction(nullptr);
  small->setPhoneNumber("1234");
  // A number that cannot be masked leaves the label empty, so it is not shown in full.
  EXPECT_EQ(small->infoLabel->text(), "");
}

TEST_F(ShortMessageTest, SendBoxConfirmsInOrder) {
  std::vector<std::string> events;
  auto box = ShortMsSendBox::initWithAction([&](int index) { events.push_back("action " + std::to_string(index)); });
  // This block runs in the middle of the confirm tap, which makes it the place to check that the
  // circle has not been added yet.
  box->infoBlock = [&](const std::string& code) {
    events.push_back("code " + code);
    EXPECT_EQ(box->btn->viewWithTag(ShortMsSendBox::kCircleTag), nullptr) << "the circle comes after the code";
  };
  box->show();
  advance(1);
  EXPECT_TRUE(box->filed->isFirstResponder());
  EXPECT_FALSE(box->btn->enabled());
  ASSERT_TRUE(ScreenDriver::type("6"));
  EXPECT_TRUE(box->btn->enabled());
  box->filed->deleteBackward();
  EXPECT_FALSE(box->btn->enabled()) << "disabled again once empty";
  ASSERT_TRUE(ScreenDriver::type("6688"));

  // The mask takes taps and does nothing with them.
  ASSERT_TRUE(uikit::TouchInjector::tap(box->vision(), uikit::Point{5, 5}));
  runUntilIdle();
  EXPECT_TRUE(box->showing());
  EXPECT_TRUE(events.empty());

  ASSERT_TRUE(ScreenDriver::tapView(box->btn));
  // The code is handed over before the action is reported, so an action handler can rely on having
  // it.
  EXPECT_EQ(events, (std::vector<std::string>{"code 6688", "action 1"}));
  auto circle = std::dynamic_pointer_cast<ui::Circle>(box->btn->viewWithTag(ShortMsSendBox::kCircleTag));
  ASSERT_NE(circle, nullptr);
  // The circle is centred vertically in the 50 point button: (50 - 20) / 2 = 15.
  EXPECT_EQ(circle->frame(), (uikit::Rect{85, 15, 20, 20}));
  // The button stays disabled while the circle shows, which prevents a second confirm until
  // closeCircle() ends the wait.
  EXPECT_FALSE(box->btn->enabled());
  box->closeCircle();
  EXPECT_EQ(box->btn->viewWithTag(ShortMsSendBox::kCircleTag), nullptr);
  EXPECT_TRUE(box->btn->enabled());

  ASSERT_TRUE(ScreenDriver::tapView(box->viewWithTag(ShortMsSendBox::kCloseTag)));
  advance(1);
  EXPECT_FALSE(shows("请输入验证码"));
  // The field must also give up the focus, or later typing would still go into the closed box.
  EXPECT_FALSE(box->filed->isFirstResponder());
}

TEST_F(ShortMessageTest, LogoutHidesTheBox) {
  auto box = ShortMsSendBox::initWithAction(nullptr);
  box->show();
  advance(1);
  ASSERT_TRUE(shows("请输入验证码"));
  // The sweep plays the part of the logout. This test never calls hiden() itself, so the box can
  // only have gone because of the sweep.
  gate->sweep();
  advance(1);
  EXPECT_FALSE(shows("请输入验证码"));
}

}  // namespace
}  // namespace qf::session::test
