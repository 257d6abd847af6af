/*
 * Drives the remembered-accounts login screen from outside: accounts are saved through the user
 * manager, the screen is presented over the host page, a row is tapped, and the outcome is read
 * from alerts, toasts, the fingerprint tag and the controller on top. SetUp fakes the fingerprint
 * reader and the token check, whose route appends the tokens it receives to `checked`, so an empty
 * list means no login was sent. Records and settings must be in place before the tap, because they
 * decide what it does. Tables that reopen the screen per case share one fixture and dismiss the
 * kit between passes.
 */
#include <thread>

#include <gtest/gtest.h>

#include "accountkit/service/RQASUserManager.h"
#include "accountkit/ui/login/RQASAccountLoginCell.h"
#include "accountkit/ui/login/RQASAccountLoginViewController.h"
#include "accountkit/ui/login/RQASLoginViewController.h"
#include "platform/biometrics/Authenticator.h"
#include "platform/runtime/Device.h"
#include "platform/runtime/DispatchQueue.h"
#include "platform/runtime/UserDefaults.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/Application.h"
#include "platform/settings/AppSettings.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TouchInjector.h"
#include "tests/accountkit/ui/ProfileFixture.h"

namespace qf::accountkit::ui::test {
namespace {

using platform::biometrics::Authenticator;
using nlohmann::json;

// The fingerprint reader: possible or not, and the answer it gives, on a
// background queue as the device's own would.
struct AuthenticatorDouble : Authenticator {
  bool canEvaluateBiometrics() override { return possible; }
  void evaluateBiometrics(const std::string& r, const std::string& fallback, Reply reply) override {
    reasons.push_back(r);
    fallbacks.push_back(fallback);
    // The answer is copied here, so the reply carries the value set at the time of the call even
    // if the test changes `answer` before the queued work runs.
    auto result = answer;
    if (replyThread) {
      // An empty `answer` becomes reply(true, none), and a set one becomes reply(false, error).
      // The test has to join `worker` itself: destroying or reassigning a std::thread that is
      // still joinable ends the process.
      worker = std::thread([reply, result] { reply(!result, result); });
      return;
    }
    platform::DispatchQueue::global().async([reply, result] { reply(!result, result); });
  }
  bool replyThread = false;
  std::thread worker;
  bool possible = true;
  std::optional<Error> answer;  // none: success
  std::vector<std::string> reasons, fallbacks;
};

// Without an explicit token the account gets "tk-" plus its uid, a form the fake token route can
// turn back into the same uid. An empty token can't be asked for this way, though a blank one such
// as three spaces passes through unchanged.
RQASLiteUserInKeychain account(const std::string& uid, const std::string& mobile = "", const std::string& token = "") {
  RQASLiteUserInKeychain r;
  r.uid = uid;
  r.mobile = mobile;
  r.token = token.empty() ? "tk-" + uid : token;
  return r;
}

class AccountHistoryTest : public ProfileFixture {
 protected:
  void SetUp() override {
    ProfileFixture::SetUp();
    Authenticator::install(authenticator);
    server().route("/SdkAccount/checkTk", [this](const qf::testing::RecordedRequest& r) {
      auto p = accountkit::test::AccountServiceServer::parameters(r);
      // Recorded before the expiry test, so an attempt with an expired token is counted as well.
      checked.push_back(p["tk"]);
      if (p["tk"] == expiredToken) return qf::testing::Reply::json({{"status", 0}, {"errorCode", 1014}, {"message", "过期"}});
      // Tokens "tk-<uid>" belong to that remembered account.
      std::string uid = p["tk"].rfind("tk-", 0) == 0 ? p["tk"].substr(3) : "u-" + p["tk"];
      // The answer's uid comes from the token alone: "tk-d1" gives "d1", while "good-token" has no
      // such prefix and gives "u-good-token". The prefix is what ties a session to the remembered
      // record.
      return qf::testing::Reply::json({{"status", 1}, {"bean", {{"uid", uid}, {"nickname", "n"}}}});
    });
    observeSessionNotifications();
  }
  void TearDown() override {
    Authenticator::install(nullptr);
    ProfileFixture::TearDown();
  }

  void remember(const RQASLiteUserInKeychain& user) {
    secret(user.token);
    RQASUserManager::defaultUserManager().keychainSaveUser(user);
    // The queue is drained after the save, so a test can open the screen or read the history on
    // its next line.
    runUntilIdle();
  }
  void remember(const std::vector<RQASLiteUserInKeychain>& users) {
    for (const auto& u : users) remember(u);
  }
  // A history that doesn't exist and one with no entries both come back as an empty list, so tests
  // can't tell the two apart here.
  std::vector<std::string> rememberedUids() {
    std::vector<std::string> out;
    for (const auto& u : RQASUserManager::defaultUserManager().keychainHistoryUserInfo().value_or(
             std::vector<RQASLiteUserInKeychain>{}))
      out.push_back(u.uid);
    return out;
  }

  // The screen presented over the host page, its history applied.
  std::shared_ptr<RQASAccountLoginViewController> open() {
    auto shown = RQASAccountLoginViewController::presentViewControllerFrom(host.get());
    screen = std::dynamic_pointer_cast<RQASAccountLoginViewController>(shown);
    // With no history the class hands back the password login, the cast fails and open() returns
    // null. Callers therefore wrap it in ASSERT_TRUE before touching `screen`.
    if (!screen) return nullptr;
    // Set after presenting, and counted so that a test can prove the block did not run.
    screen->completion = [this] { ++completions; };
    finishAnimations();
    settle();
    window->layoutIfNeeded();
    return screen;
  }
  std::shared_ptr<uikit::ViewController> topOfKit() const {
    auto nav = std::dynamic_pointer_cast<uikit::NavigationController>(host->presentedViewController());
    // Gives the last controller on the kit's navigation stack, or null when nothing is presented
    // or the stack is empty. A pushed password login therefore shows up here in place of the
    // history screen.
    return nav && !nav->viewControllers().empty() ? nav->viewControllers().back() : nullptr;
  }
  bool kitShowing() const { return host->presentedViewController() != nullptr; }
  // Layout runs first so that the table's cells match its current rows. The result can be null, so
  // callers check it where a row may be collapsed.
  std::shared_ptr<RQASAccountLoginCell> cell(int row) {
    window->layoutIfNeeded();
    return std::dynamic_pointer_cast<RQASAccountLoginCell>(screen->tableView()->cellForRow({0, row}));
  }
  // The ASSERT lines leave this helper but not the calling test, which goes on after a failed tap.
  // The row number and the screen dump are there to explain the failures that follow.
  void tapAccount(int row) {
    auto c = cell(row);
    ASSERT_TRUE(c) << row;
    ASSERT_TRUE(ScreenDriver::tapView(c->numberButton)) << ScreenDriver::dump();
  }
  // The control acts on touch down and the reload it starts rebuilds the
  // footer under the finger, so the finger only goes down on it.
  void tapPull() {
    window->layoutIfNeeded();
    ASSERT_TRUE(uikit::TouchInjector::began(screen->pullButton()));
    uikit::TouchInjector::cancelled(screen->view());
    window->layoutIfNeeded();
  }
  // An empty string stands for no alert. The messages the tests expect are never empty, so a
  // missing alert can't pass for a match.
  std::string alertMessage() {
    auto alert = ScreenDriver::frontAlert();
    return alert ? alert->message : "";
  }
  // Animations are finished after the login answer has had time to arrive, because that answer can
  // itself close the kit; the last drain picks up work queued along the way.
  void finish() {
    settle();
    finishAnimations();
    runUntilIdle();
  }

  std::shared_ptr<AuthenticatorDouble> authenticator = std::make_shared<AuthenticatorDouble>();
  std::shared_ptr<RQASAccountLoginViewController> screen;
  std::vector<std::string> checked;
  // The route reads this when a request arrives, not when it is registered, so a test may change
  // it after SetUp.
  std::string expiredToken = "expired";
  int completions = 0;
};

// Calls the same entry point twice: with no history it yields the password login, and with one
// saved account it yields the history screen.
TEST_F(AccountHistoryTest, OpeningWithoutHistoryPresentsThePasswordLoginInstead) {
  auto shown = RQASAccountLoginViewController::presentViewControllerFrom(host.get());
  finishAnimations();
  ASSERT_TRUE(shown);
  EXPECT_TRUE(std::dynamic_pointer_cast<RQASLoginViewController>(shown));
  EXPECT_EQ(topOfKit(), shown);

  // The first screen has to go before the second call, since topOfKit() looks at whatever the host
  // is presenting.
  host->dismiss(false);
  finishAnimations();
  remember(account("7", "13800000007"));
  ASSERT_TRUE(open());
  EXPECT_EQ(topOfKit(), screen);
  EXPECT_EQ(screen->title(), "登录珂垣网");
  EXPECT_TRUE(recorded("page_share_PV"));
  EXPECT_TRUE(screen->activityIndicator()->hidden);
}

TEST_F(AccountHistoryTest, AnEmptyHistoryAtLoadingPushesThePasswordLoginOneSecondAfterTheStart) {
  // Made directly, as a host that skips the class's own check would.
  auto made = RQASBaseViewController::presentViewControllerFrom<RQASAccountLoginViewController>(host.get());
  ASSERT_TRUE(made);
  runUntilIdle();
  EXPECT_EQ(topOfKit(), made) << "the empty answer arrived but the second has not passed";
  EXPECT_TRUE(made->accountArray().empty());
  // The two steps straddle the one-second mark: at 0.9 s the made screen must still be on top, and
  // at 1.05 s the push must have started.
  advance(0.9);
  EXPECT_EQ(topOfKit(), made);
  advance(0.15);
  finishAnimations();
  EXPECT_TRUE(std::dynamic_pointer_cast<RQASLoginViewController>(topOfKit()));
}

// Rows are 47 high and at most two show while collapsed, so the footer takes what is left of a
// 667-high screen: 388 for one account, 341 for two, and still 341 for three. Changing the row or
// header height means changing these sums.
TEST_F(AccountHistoryTest, HeightsFooterAndTheMoreControlFollowTheNumberOfAccounts) {
  struct Case {
    size_t accounts;
    bool control;
    double footer;  // h - 232 - rows
  } cases[] = {{1, false, 667 - 232 - 47}, {2, false, 667 - 232 - 94}, {3, true, 667 - 232 - 94}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.accounts);
    // History carries over between passes and the same uids are saved again. The third pass
    // rewrites 100 and 101 and adds 102, and the row count of 3 below holds because saving a known
    // uid replaces its record.
    for (size_t i = 0; i < c.accounts; ++i) remember(account(std::to_string(100 + i), "1380000000" + std::to_string(i)));
    ASSERT_TRUE(open());
    auto table = screen->tableView();
    EXPECT_EQ(table->numberOfRows(0), static_cast<int>(c.accounts));
    EXPECT_EQ(table->footerView(0)->frame().height(), c.footer);
    EXPECT_EQ(table->headerView(0)->frame().height(), 168);
    EXPECT_EQ(!screen->pullButton()->hidden, c.control);
    EXPECT_EQ(screen->pullButton()->enabled(), c.control);
    EXPECT_FALSE(table->scrollEnabled);
    if (c.control) {
      EXPECT_EQ(screen->pullLabel()->text(), "更多帐号");
      // The third account is still counted as a row while collapsed; it is hidden by having no
      // height, not by being left out of the table.
      EXPECT_EQ(table->rectForRow({0, 2})->height(), 0);
      EXPECT_FALSE(cell(2) && !cell(2)->hidden) << "a collapsed row shows nothing";
      tapPull();
      EXPECT_TRUE(screen->showOrNot());
      EXPECT_EQ(screen->pullLabel()->text(), "收起");
      EXPECT_EQ(kitImageName(screen->pullImageView()->image()), "pullup");
      EXPECT_TRUE(table->scrollEnabled);
      EXPECT_EQ(table->rectForRow({0, 2})->height(), 47);
      ASSERT_TRUE(cell(2));
      EXPECT_FALSE(cell(2)->hidden);
      tapPull();
      EXPECT_EQ(screen->pullLabel()->text(), "更多帐号");
      EXPECT_FALSE(table->scrollEnabled);
    }
    // By now the list has been expanded and collapsed again, so the collapsed footer height
    // applies to all three cases. For 341 the other-login button starts at 213 and the hotline
    // ends at 316.
    double f = c.footer;
    auto other = screen->otherLoginButton();
    EXPECT_EQ(other->frame().y(), f - 128);
    EXPECT_EQ(other->frame().maxX(), 375 - 12);
    EXPECT_EQ(screen->hotlineLabel()->frame().maxY(), f - 25);
    host->dismiss(false);
    finishAnimations();
  }
}

// The order is mobile, email, nickname, user name, uid. Each record leaves out the earlier fields
// and, where it can, fills a later one, so that a swapped pair would show: the second has both
// email and nickname, and the email must win.
TEST_F(AccountHistoryTest, RowTitlesFallBackFromMobileToUid) {
  RQASLiteUserInKeychain a = account("u1", "13800000001");
  RQASLiteUserInKeychain b = account("u2");
  b.email = "someone@example.com";
  b.nickName = "nick";
  RQASLiteUserInKeychain c = account("u3");
  // Two spaces count as no mobile number, so the title moves on to the nickname instead of showing
  // a blank row.
  c.mobile = "  ";
  c.nickName = "昵称";
  c.userName = "user";
  RQASLiteUserInKeychain d = account("u4");
  d.userName = "user4";
  RQASLiteUserInKeychain e = account("u5");
  EXPECT_EQ(RQASAccountLoginViewController::titleForAccount(a), "13800000001");
  EXPECT_EQ(RQASAccountLoginViewController::titleForAccount(b), "someone@example.com");
  EXPECT_EQ(RQASAccountLoginViewController::titleForAccount(c), "昵称");
  EXPECT_EQ(RQASAccountLoginViewController::titleForAccount(d), "user4");
  EXPECT_EQ(RQASAccountLoginViewController::titleForAccount(e), "u5");

  remember(std::vector{a, e});
  ASSERT_TRUE(open());
  // Compared as a set, because the order of the rows is not what this test fixes.
  std::set<std::string> titles{cell(0)->numberTitle->text(), cell(1)->numberTitle->text()};
  EXPECT_EQ(titles, (std::set<std::string>{"13800000001", "u5"}));
}

// What a tap does depends on three inputs: whether the reader can be used, the tag stored with the
// account, and the app-wide setting. A "YES" tag is the strict one: it leads to a check, a request
// to turn the service on, or the password screen, but not straight to a login. An empty tag with a
// usable reader is settled by the setting, either by an offer or by storing "NO".
TEST_F(AccountHistoryTest, TheFingerprintDecisionTable) {
  enum Action { kLogin, kOffer, kCheck, kNeededAlert, kPassword };
  struct Case {
    const char* name;
    bool possible;
    const char* tag;
    // None means the key is removed from the defaults, which is a different state from a stored
    // false, although both lead to a plain login.
    std::optional<bool> setting;
    Action action;
    const char* tagAfter;
  } cases[] = {
      {"no support, no tag", false, "", true, kLogin, ""},
      {"no support, NO", false, "NO", true, kLogin, "NO"},
      {"no support, YES needs the password", false, "YES", true, kPassword, "YES"},
      {"empty tag, setting on", true, "", true, kOffer, ""},
      {"empty tag, setting off", true, "", false, kLogin, "NO"},
      {"empty tag, never set", true, "", std::nullopt, kLogin, "NO"},
      {"YES, setting on", true, "YES", true, kCheck, "YES"},
      {"YES, setting off", true, "YES", false, kNeededAlert, "YES"},
      {"NO, setting on", true, "NO", true, kLogin, "NO"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    authenticator->possible = c.possible;
    authenticator->reasons.clear();
    auto record = account("d1", "13912345678");
    record.touchIdTag = c.tag;
    remember(record);
    if (c.setting) {
      RQASUserManager::setCustomTouchIdInAppSetting(*c.setting);
    } else {
      platform::UserDefaults::standard().removeObjectForKey(kRQASCustomTouchIdKey);
    }
    checked.clear();
    ASSERT_TRUE(open());
    tapAccount(0);
    // Draining the queue is enough to bring up an alert or run the fingerprint reply. The login
    // branches call finish() as well, to let the token check complete.
    runUntilIdle();
    switch (c.action) {
      case kLogin:
        finish();
        EXPECT_EQ(checked, std::vector<std::string>{"tk-d1"});
        EXPECT_FALSE(kitShowing());
        break;
      case kOffer:
        EXPECT_EQ(alertMessage(), "是否启用指纹服务，用于登录帐号\r\n139*****678");
        // The offer comes before the login: no token goes out until the user has answered.
        EXPECT_TRUE(checked.empty());
        break;
      case kCheck:
        EXPECT_EQ(authenticator->reasons, std::vector<std::string>{"使用Touch ID登录珂垣帐号"});
        EXPECT_EQ(authenticator->fallbacks, std::vector<std::string>{""});
        finish();
        EXPECT_EQ(checked, std::vector<std::string>{"tk-d1"});
        break;
      case kNeededAlert:
        EXPECT_EQ(alertMessage(), "选择该帐号登录，需要您开\r\n启指纹验证服务");
        EXPECT_TRUE(authenticator->reasons.empty());
        break;
      case kPassword:
        finishAnimations();
        EXPECT_TRUE(std::dynamic_pointer_cast<RQASLoginViewController>(topOfKit()));
        settle();
        EXPECT_TRUE(checked.empty()) << "a protected account is never logged in unchecked";
        break;
    }
    // The tap alone can change the tag. With an empty tag and the setting off it becomes "NO",
    // whereas without a usable reader it stays empty.
    EXPECT_EQ(RQASUserManager::touchIdTagWithUserId("d1"), c.tagAfter);
    if (host->presentedViewController()) host->dismiss(false);
    finishAnimations();
    // Ends the session a login pass has started, so the next case begins logged out. The record is
    // saved again at the top of the loop with that case's tag.
    RQASUserManager::defaultUserManager().logout();
    runUntilIdle();
  }
}

// The two alerts share button titles but differ on cancel. Declining the offer stores "NO", turns
// the setting off and still logs in; declining the needed-alert keeps "YES" and stops with a
// toast. Accepting either one turns the setting on, runs one fingerprint check and then logs in.
TEST_F(AccountHistoryTest, AnswersToTheOfferAndTheNeededAlert) {
  struct Case {
    const char* tag;
    const char* answer;
    const char* tagAfter;
    bool settingAfter;
    bool checks;
    bool logsIn;
    const char* toast;
  } cases[] = {
      {"", "取消", "NO", false, false, true, "登录成功"},
      {"", "开启", "YES", true, true, true, "登录成功"},
      {"YES", "取消", "YES", false, false, false, "您已取消指纹验证"},
      {"YES", "开启", "YES", true, true, true, "登录成功"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.tag) + " " + c.answer);
    auto record = account("o1", "13912345678");
    record.touchIdTag = c.tag;
    remember(record);
    // The offer needs the setting on; the needed-alert needs it off.
    RQASUserManager::setCustomTouchIdInAppSetting(std::string(c.tag).empty());
    authenticator->reasons.clear();
    checked.clear();
    ASSERT_TRUE(open());
    tapAccount(0);
    ASSERT_TRUE(ScreenDriver::tapAlertButton(c.answer)) << ScreenDriver::dump();
    finish();
    EXPECT_EQ(RQASUserManager::touchIdTagWithUserId("o1"), c.tagAfter);
    EXPECT_EQ(RQASUserManager::readCustomTouchIdFromAppSetting().value_or(false), c.settingAfter);
    EXPECT_EQ(authenticator->reasons.size(), c.checks ? 1u : 0u);
    EXPECT_EQ(checked.size(), c.logsIn ? 1u : 0u);
    EXPECT_EQ(toastOnScreen(), c.toast);
    if (host->presentedViewController()) host->dismiss(false);
    finishAnimations();
    // Gives the toast time to leave the screen, so the next case can't read this one's text.
    advance(6);
  }
}

// Codes -1 to -4 and -8 have fixed texts, while the others show the error's own description.
// Building the description from the code, as in "described -5", proves the text came from that
// very error.
TEST_F(AccountHistoryTest, FailedFingerprintChecksShowTheirToastOnTheMainLoop) {
  struct Case {
    int code;
    const char* toast;
  } cases[] = {
      {-1, "指纹识别失败"},     {-2, "您已取消指纹验证"}, {-3, "用户选择使用密码"},
      {-4, "系统取消指纹验证"}, {-5, "described -5"},      {-6, "described -6"},
      {-7, "described -7"},     {-8, "指纹识别被锁，请先密码解锁"}, {-99, "described -99"},
  };
  auto record = account("f1", "13912345678");
  record.touchIdTag = "YES";
  remember(record);
  RQASUserManager::setCustomTouchIdInAppSetting(true);
  ASSERT_TRUE(open());
  // Toasts of every type: the failure toast ignores the mask.
  accountkit::RQASToastView::setEnabledToastType(0);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.code);
    authenticator->answer = Authenticator::Error{c.code, "described " + std::to_string(c.code)};
    tapAccount(0);
    runUntilIdle();
    EXPECT_EQ(toastOnScreen(), c.toast);
    advance(6);
  }
  settle();
  // After nine failed checks no token has been sent and the history screen is still on top, so a
  // failure leaves the user free to try again.
  EXPECT_TRUE(checked.empty());
  EXPECT_EQ(topOfKit(), screen);

  // A reply from another thread reaches the screen only through the main loop.
  authenticator->replyThread = true;
  authenticator->answer = Authenticator::Error{-2, "cancelled"};
  advance(6);
  tapAccount(0);
  // Once the join returns, the reply has run to its end on the other thread. The toast must still
  // be missing then and appear after the main loop is drained, which shows that the reply was
  // queued and not handled on the worker.
  authenticator->worker.join();
  EXPECT_EQ(toastOnScreen(), "");
  runUntilIdle();
  EXPECT_EQ(toastOnScreen(), "您已取消指纹验证");
}

TEST_F(AccountHistoryTest, AOneTapLoginClosesTheKitWithoutTheHostsBlock) {
  // A token without the "tk-" prefix makes the service answer with a uid other than "s1". The
  // notification checked below names "u-good-token", so the session is built from the answer and
  // not from the remembered record.
  remember(account("s1", "13800000001", "good-token"));
  ASSERT_TRUE(open());
  tapAccount(0);
  finish();
  EXPECT_EQ(checked, std::vector<std::string>{"good-token"});
  EXPECT_FALSE(kitShowing());
  // open() did set the completion block, so zero means that this login closes the kit without
  // calling it.
  EXPECT_EQ(completions, 0);
  EXPECT_EQ(toastOnScreen(), "登录成功");
  EXPECT_TRUE(recorded("page_share_click_login"));
  EXPECT_TRUE(recorded("page_share_result_LoginSucces"));
  EXPECT_EQ(std::count(events.begin(), events.end(), "DidLogin:u-good-token record session"), 1);
}

TEST_F(AccountHistoryTest, AnExpiredAccountIsForgottenOnCancelAndKeptForANewLogin) {
  expiredToken = "expired-tk";
  // Both answers end on the password login; the difference is whether the record survives. The
  // keeping answer goes first, and the account is saved again before the one that removes it.
  for (const char* answer : {"重新登录", "取消"}) {
    SCOPED_TRACE(answer);
    remember(account("x1", "13800000009", "expired-tk"));
    ASSERT_TRUE(open());
    tapAccount(0);
    finish();
    EXPECT_EQ(alertMessage(), "当前帐号已过期，请选择其他帐号登录或重新输入帐号密码");
    ASSERT_TRUE(ScreenDriver::tapAlertButton(answer));
    finishAnimations();
    EXPECT_TRUE(std::dynamic_pointer_cast<RQASLoginViewController>(topOfKit()));
    if (std::string(answer) == "取消") {
      EXPECT_TRUE(rememberedUids().empty());
      EXPECT_TRUE(screen->accountArray().empty());
      EXPECT_EQ(screen->tableView()->numberOfRows(0), 0);
      // The row has to go through an animated deletion. A plain reload would also leave zero rows
      // but record no deletion.
      ASSERT_FALSE(screen->tableView()->rowDeletions().empty());
      EXPECT_EQ(screen->tableView()->rowDeletions().back().animation, uikit::TableView::RowAnimation::Fade);
    } else {
      EXPECT_EQ(rememberedUids(), std::vector<std::string>{"x1"});
    }
    host->dismiss(false);
    finishAnimations();
  }
}

TEST_F(AccountHistoryTest, OtherFailuresShowTheServiceMessage) {
  // The token is three spaces, which account() keeps because it isn't empty. The failure is found
  // on the device: the toast appears and the count of server operations does not move.
  remember(account("b1", "13800000002", "   "));
  ASSERT_TRUE(open());
  size_t before = server().operations().size();
  tapAccount(0);
  runUntilIdle();
  EXPECT_EQ(toastOnScreen(), "token过期");
  settle();
  EXPECT_EQ(server().operations().size(), before);
  EXPECT_EQ(topOfKit(), screen);
}

// A mobile number keeps its first and last three digits around five stars whatever its length, so
// 7 digits give "123*****567". With 6 digits the email is used: its local part keeps two
// characters at each end and gets one star per character between, so "abcde" becomes "ab*de". Four
// characters leave nothing to mask, and the account line stays empty.
TEST_F(AccountHistoryTest, TheOfferMasksTheAccount) {
  struct Case {
    const char* mobile;
    const char* email;
    const char* shown;
  } cases[] = {
      {"13912345678", "", "139*****678"},
      {"1234567", "", "123*****567"},
      {"123456", "abcde@x.cn", "ab*de@x.cn"},
      {"", "abcdef@x.cn", "ab**ef@x.cn"},
      {"123456", "abcd@x.cn", ""},
  };
  // The offer needs the setting on. The cases leave it unanswered, so the setting holds for the
  // whole loop.
  RQASUserManager::setCustomTouchIdInAppSetting(true);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.shown);
    auto record = account("m1", c.mobile);
    record.email = c.email;
    remember(record);
    ASSERT_TRUE(open());
    tapAccount(0);
    runUntilIdle();
    EXPECT_EQ(alertMessage(), std::string("是否启用指纹服务，用于登录帐号\r\n") + c.shown);
    host->dismiss(false);
    finishAnimations();
  }
}

TEST_F(AccountHistoryTest, TheHotlineLineCallsTheKitHotline) {
  remember(account("h1", "13800000003"));
  ASSERT_TRUE(open());
  auto label = screen->hotlineLabel();
  ASSERT_TRUE(label->attributedText());
  EXPECT_EQ(label->attributedText()->string().rfind("客服电话: ", 0), 0u);
  // Positions count characters, not bytes. The label is four characters, a colon and a space, so 5
  // is the space and 6 is the first character of the number, where the underline must begin.
  EXPECT_FALSE(label->attributedText()->attributesAt(5).underline);
  EXPECT_TRUE(label->attributedText()->attributesAt(6).underline);
  ASSERT_TRUE(uikit::TouchInjector::tap(label));
  ASSERT_FALSE(uikit::Application::shared().openedURLs().empty());
  EXPECT_EQ(uikit::Application::shared().openedURLs().back(), "tel:" + platform::AppSettings::shared().accountKitHotline);
}

}  // namespace
}  // namespace qf::accountkit::ui::test
