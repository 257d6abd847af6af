/*
 * Drives the profile screen by touch and checks what it shows, what it sends and how it closes. A
 * typical case logs in an account, opens the screen over a root screen, edits through the row
 * helpers and then reads labels, requests, toasts, alerts and the stored fingerprint tag. Type 1
 * follows a registration and collects edits until the save button is tapped; type 0 is the
 * settings mode and sends each confirmed edit at once. Requests add up over a whole test, so
 * looped cases compare with an earlier count or look at the last one. The masking of account names
 * is tested apart, without a screen.
 */
#include <gtest/gtest.h>

#include <array>

#include "accountkit/service/RQASExtension.h"
#include "accountkit/ui/base/RQASAccountMasker.h"
#include "accountkit/ui/profile/RQASNickNameViewController.h"
#include "accountkit/ui/profile/RQASUserInfoModifyViewController.h"
#include "accountkit/ui/profile/RQASUserInfoTableViewCell.h"
#include "accountkit/ui/web/RQASEditPasswordViewController.h"
#include "platform/runtime/Device.h"
#include "platform/runtime/RunLoop.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/DatePicker.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"
#include "platform/ui/ViewAnimation.h"
#include "tests/accountkit/ui/ProfileFixture.h"

namespace qf::accountkit::ui::test {
namespace {

using Params = std::map<std::string, std::string>;

// The helpers are public because the case tables hold lambdas that reach them through a
// ProfileScreenTest reference, which protected members would not allow from a test body.
class ProfileScreenTest : public ProfileFixture {
 public:
  void SetUp() override {
    ProfileFixture::SetUp();
    // Birthdays are calendar days made from points in time, so the zone decides which day is read.
    // Second 0 is 1970-01-01 here, at 08:00, but still 1969-12-31 west of Greenwich.
    platform::Device::current().timeZoneId = "Asia/Shanghai";
  }
  // The profile pushed over a kit root screen that counts its completion.
  std::shared_ptr<RQASUserInfoModifyViewController> open(long type) {
    // Each call replaces root and screen, so a looping test dismisses the kit before it opens the
    // next one. The presentation is finished before the push starts, and the push before anyone
    // taps a row.
    root = RQASBaseViewController::presentViewControllerFrom<RootScreen>(host.get());
    root->completion = [this] { ++completions; };
    finishAnimations();
    screen = RQASUserInfoModifyViewController::initWithType(type);
    root->navigationController()->push(screen, true);
    finishAnimations();
    window->layoutIfNeeded();
    return screen;
  }
  std::shared_ptr<RQASUserInfoTableViewCell> cell(uikit::IndexPath ip) {
    window->layoutIfNeeded();
    // Gives null when the row is absent or holds another kind of cell, so callers assert on the
    // result before they use it.
    return std::dynamic_pointer_cast<RQASUserInfoTableViewCell>(screen->myTableView()->cellForRow(ip));
  }
  bool kitShowing() const { return host->presentedViewController() != nullptr; }
  // Lists the parameters of every save request in the order of arrival, refused ones included,
  // since the start of the recording.
  std::vector<Params> saves() {
    std::vector<Params> out;
    for (const auto& r : server().operationsOn("/sdkAccount/updateUserInfo"))
      out.push_back(accountkit::test::AccountServiceServer::parameters(r));
    return out;
  }
  void tapRow(const std::string& title) {
    // A failed ASSERT leaves only this helper, not the calling test: the test is marked as failed
    // but runs on with the sheet or picker not open.
    ASSERT_TRUE(ScreenDriver::tap(title)) << title << "\n" << ScreenDriver::dump();
    finishAnimations();
  }
  // With a null choice the sheet is confirmed as it opened, without touching a tick.
  void confirmGender(const char* choice) {
    tapRow("性别");
    if (choice) {
      ASSERT_TRUE(ScreenDriver::tap(choice)) << ScreenDriver::dump();
    }
    ASSERT_TRUE(ScreenDriver::tap("确定")) << ScreenDriver::dump();
    finishAnimations();
  }
  // Each wheel turned by a finger from the row it opens on to the one asked.
  void confirmCity(int provinceRow, int cityRow) {
    tapRow("地区");
    auto picker = screen->citychoose()->cityPicker();
    // Turns are relative, so each is the wanted row minus the current one. The province goes first
    // because it decides which cities the second wheel holds; the city's current row is read only
    // after that turn. Reaching row 2 from row 0 is a turn of 2.
    ASSERT_TRUE(ScreenDriver::turnWheel(picker, 0, provinceRow - picker->selectedRow(0))) << ScreenDriver::dump();
    ASSERT_TRUE(ScreenDriver::turnWheel(picker, 1, cityRow - picker->selectedRow(1))) << ScreenDriver::dump();
    ASSERT_EQ(picker->selectedRow(0), provinceRow);
    ASSERT_EQ(picker->selectedRow(1), cityRow);
    EXPECT_FALSE(screen->citychoose()->hidden) << "the wheels keep their touches";
    ASSERT_TRUE(ScreenDriver::tapView(screen->citychoose()->confirmButton())) << ScreenDriver::dump();
    finishAnimations();
  }
  // The birthday's wheels (year, month, day) each turned by so many rows.
  void confirmBirthday(std::array<int, 3> turns) {
    tapRow("生日");
    // Wheel order follows the locale, so turns given as year, month and day fit only a Chinese
    // kit; the English picker puts the month first and the year last.
    auto wheels = screen->dateP()->wheels();
    ASSERT_TRUE(wheels);
    for (int c = 0; c < 3; ++c) {
      ASSERT_TRUE(ScreenDriver::turnWheel(wheels, c, turns[static_cast<size_t>(c)])) << ScreenDriver::dump();
    }
    finishAnimations();
    EXPECT_FALSE(screen->dateview()->hidden) << "the wheels keep their touches";
    ASSERT_TRUE(ScreenDriver::tapView(visibleById("birthdayConfirm")));
    finishAnimations();
  }
  // Gives the case lambdas a public way to the inherited finishAnimations.
  void settleAnimations() { finishAnimations(); }
  void save() {
    ASSERT_TRUE(ScreenDriver::tapView(screen->saveButton())) << ScreenDriver::dump();
    // The answer has to arrive first, because the closing animation that finishAnimations
    // completes starts only with it.
    settle();
    finishAnimations();
  }

  std::shared_ptr<RootScreen> root;
  std::shared_ptr<RQASUserInfoModifyViewController> screen;
  int completions = 0;
};

TEST_F(ProfileScreenTest, AfterRegistrationShowsSkipAndADisabledSave) {
  login();
  open(1);
  EXPECT_EQ(screen->title(), "个人信息");
  EXPECT_TRUE(ScreenDriver::findByText("跳过").size());
  ASSERT_TRUE(screen->saveButton());
  EXPECT_FALSE(screen->saveButton()->enabled());
  auto table = screen->myTableView();
  EXPECT_EQ(table->numberOfSections(), 2);
  EXPECT_EQ(table->numberOfRows(0) + table->numberOfRows(1), 5);
  EXPECT_EQ(table->frame().size.height, 276);
  EXPECT_TRUE(recorded("page_userinfo_PV"));
  // Skip closes the kit without the host's block.
  ASSERT_TRUE(ScreenDriver::tap("跳过"));
  finishAnimations();
  EXPECT_FALSE(kitShowing());
  EXPECT_EQ(completions, 0);
}

TEST_F(ProfileScreenTest, SettingsModeRowsFollowFingerprintSupport) {
  for (bool biometrics : {false, true}) {
    platform::Device::current().biometrics = biometrics;
    login();
    open(0);
    auto table = screen->myTableView();
    EXPECT_FALSE(screen->saveButton());
    // Fingerprint support adds one section, which holds the switch. It makes the table 54 higher
    // (438 - 384) and moves the logout row from section 3 to section 4.
    EXPECT_EQ(table->numberOfSections(), biometrics ? 5 : 4);
    EXPECT_EQ(table->frame().size.height, biometrics ? 438 : 384);
    auto logout = cell({biometrics ? 4 : 3, 0});
    ASSERT_TRUE(logout);
    EXPECT_EQ(logout->tittleLabel->text(), "退出登录");
    if (biometrics) {
      auto sw = cell({3, 0});
      ASSERT_TRUE(sw);
      EXPECT_FALSE(sw->touchIdSwitch->hidden);
    }
    host->dismiss(false, nullptr);
    finishAnimations();
  }
}

TEST_F(ProfileScreenTest, TheTableShowsTheAccount) {
  // The cases fix how incomplete data reads. A province without a city counts as not filled, yet a
  // city without a province keeps the joining space, as in " 深圳". Gender 0 reads as not filled
  // while an unknown 7 reads as empty, and a birthday that cannot be parsed falls back to
  // 1970-01-01.
  struct Case {
    nlohmann::json fields;
    std::string gender, birthday, region;
  } cases[] = {
      {{{"gender", 1}, {"birthday", "1988-02-29"}, {"province", "广东"}, {"city", "深圳"}}, "男", "1988-02-29", "广东 深圳"},
      {{{"gender", 2}, {"province", "广东"}}, "女", "未填写", "未填写"},
      {{{"gender", 0}, {"city", "深圳"}}, "未填写", "未填写", " 深圳"},
      {{{"gender", 7}, {"birthday", "junk"}}, "", "1970-01-01", "未填写"},
  };
  for (const auto& c : cases) {
    login(c.fields);
    open(1);
    EXPECT_EQ(screen->sexLabel()->text(), c.gender) << c.fields;
    EXPECT_EQ(screen->dateLabel()->text(), c.birthday) << c.fields;
    EXPECT_EQ(screen->addressLabel()->text(), c.region) << c.fields;
    EXPECT_EQ(screen->nicknameLabel()->text(), "老用户");
    host->dismiss(false, nullptr);
    finishAnimations();
  }
  // With nobody logged in the screen must still open. The gender then has its filler as text,
  // whereas the nickname has it as a placeholder, so its text is not mistaken for a name.
  RQASUserManager::defaultUserManager().logout();
  open(1);
  EXPECT_EQ(screen->sexLabel()->text(), "未填写");
  EXPECT_EQ(screen->nicknameLabel()->placeholder, "未填写");
}

TEST_F(ProfileScreenTest, EachConfirmedEditEnablesSave) {
  loadRegions(regions());
  struct Case {
    const char* name;
    // Confirming is what counts as an edit, not a changed value: the account is already male, and
    // "male", "confirm only" and the birthday left as it opened are all expected to enable the
    // button.
    std::function<void(ProfileScreenTest&)> edit;
  } cases[] = {
      {"female", [](ProfileScreenTest& t) { t.confirmGender("女"); }},
      {"male", [](ProfileScreenTest& t) { t.confirmGender("男"); }},
      {"confirm only", [](ProfileScreenTest& t) { t.confirmGender(nullptr); }},
      {"birthday", [](ProfileScreenTest& t) {
         t.tapRow("生日");
         ASSERT_TRUE(ScreenDriver::tapView(visibleById("birthdayConfirm")));
         t.settleAnimations();
       }},
      {"city", [](ProfileScreenTest& t) { t.confirmCity(1, 1); }},
      {"nickname", [](ProfileScreenTest& t) {
         // Works on a copy, so the logged-in user keeps the old name and the label can only have
         // taken the new one from the notification.
         auto user = std::make_shared<RQUserModel>(*RQASUserManager::defaultUserManager().currentUser());
         user->nickname = "别处改的";
         platform::NotificationCenter::defaultCenter().post(kRQASDidUpdateInfoNotification, user);
         EXPECT_EQ(t.screen->nicknameLabel()->text(), "别处改的");
       }},
  };
  for (const auto& c : cases) {
    login();
    open(1);
    ASSERT_FALSE(screen->saveButton()->enabled());
    c.edit(*this);
    EXPECT_TRUE(screen->saveButton()->enabled()) << c.name;
    host->dismiss(false, nullptr);
    finishAnimations();
  }
}

TEST_F(ProfileScreenTest, SaveSendsTheLabelsAndConfirmedRegionOnly) {
  loadRegions(regions());
  // A save is built from what the labels read. A birthday shown as not filled is left out, and a
  // stored region is left out too until it is confirmed on the wheels. Gender is sent in each
  // case: 0 when nothing is filled in, and also 0 for the unknown value 7, whose label is empty.
  struct Case {
    const char* name;
    nlohmann::json fields;
    std::function<void(ProfileScreenTest&)> edit;
    Params expected;
  } cases[] = {
      {"gender and stored region left out", {{"gender", 2}, {"province", "广东"}, {"city", "深圳"}},
       [](ProfileScreenTest& t) { t.confirmGender("男"); },
       {{"uid", "42"}, {"gender", "1"}, {"nickname", "老用户"}}},
      {"confirmed region and birthday", {{"gender", 0}, {"birthday", "1990-05-06"}},
       [](ProfileScreenTest& t) { t.confirmCity(1, 2); },
       {{"uid", "42"}, {"gender", "0"}, {"birthday", "1990-05-06"}, {"nickname", "老用户"}, {"province", "广东"},
        {"city", "珠海"}}},
      {"birthday and region turned on their wheels", {{"gender", 0}, {"birthday", "1990-05-06"}},
       [](ProfileScreenTest& t) {
         // From 1990-05-06, one year back, two months back and one day on gives 1989-03-07.
         t.confirmBirthday({-1, -2, 1});
         EXPECT_EQ(t.screen->dateLabel()->text(), "1989-03-07");
         t.confirmCity(1, 1);
         EXPECT_EQ(t.screen->addressLabel()->text(), "广东 深圳");
       },
       {{"uid", "42"}, {"gender", "0"}, {"birthday", "1989-03-07"}, {"nickname", "老用户"}, {"province", "广东"},
        {"city", "深圳"}}},
      {"odd gender reads 0", {{"gender", 7}},
       [](ProfileScreenTest& t) { t.confirmGender(nullptr); },
       {{"uid", "42"}, {"gender", "0"}, {"nickname", "老用户"}}},
  };
  for (const auto& c : cases) {
    login(c.fields);
    open(1);
    c.edit(*this);
    // Earlier cases have left their requests in the record, so exactly one more is expected rather
    // than one in all.
    size_t before = saves().size();
    save();
    auto sent = saves();
    ASSERT_EQ(sent.size(), before + 1) << c.name;
    Params p;
    // Copies only the keys that are present. The comparison then fails both for a value that
    // should have been left out and for one that is missing, while parameters outside this list,
    // such as the token, play no part.
    for (const char* k : {"uid", "gender", "birthday", "nickname", "province", "city"})
      if (sent.back().count(k)) p[k] = sent.back()[k];
    EXPECT_EQ(p, c.expected) << c.name;
    if (kitShowing()) {
      host->dismiss(false, nullptr);
      finishAnimations();
    }
  }
}

// The chooser opens on the user's region, or on the default pair when he has
// none; a pair the list lacks shows its first rows, and 确定 writes what the
// wheel shows.
TEST_F(ProfileScreenTest, ConfirmingTheRegionWritesWhatTheWheelShows) {
  struct Case {
    const char* name;
    nlohmann::json regions;
    nlohmann::json fields;
    // Fragment to look for in the screen dump: the selected province and city as the picker shows
    // them before any turn.
    const char* wheel;
    const char* written;
  } cases[] = {
      {"the default pair", regions(), nlohmann::json::object(), "selected=[\"北京市\",\"北京市\"]", "北京市 北京市"},
      {"a list without the default pair",
       nlohmann::json::array({{{"province", "广东"}, {"city", {"广州", "深圳"}}}}), nlohmann::json::object(),
       "selected=[\"广东\",\"广州\"]", "广东 广州"},
      {"a city the list lacks", regions(), {{"province", "广东"}, {"city", "东莞"}}, "selected=[\"广东\",\"广州\"]",
       "广东 广州"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    loadRegions(c.regions);
    login(c.fields);
    open(1);
    tapRow("地区");
    const std::string dump = ScreenDriver::dump();
    EXPECT_NE(dump.find(c.wheel), std::string::npos) << dump;
    ASSERT_TRUE(ScreenDriver::tap("确定")) << ScreenDriver::dump();
    finishAnimations();
    EXPECT_EQ(screen->addressLabel()->text(), c.written);
    save();
    ASSERT_FALSE(saves().empty());
    // Joined with one space, like the label, so that label and request are held against the same
    // text.
    EXPECT_EQ(saves().back()["province"] + " " + saves().back()["city"], c.written);
    if (kitShowing()) {
      host->dismiss(false, nullptr);
      finishAnimations();
    }
  }
}

TEST_F(ProfileScreenTest, ARegionReadingNotFilledClearsTheChoice) {
  loadRegions(regions());
  login();
  open(1);
  // A choice is confirmed first, so that the parameters missing below come from the label's text
  // and not from there having been no region to send.
  confirmCity(1, 0);
  screen->addressLabel()->setText("未填写");
  save();
  ASSERT_EQ(saves().size(), 1u);
  EXPECT_EQ(saves()[0].count("province"), 0u);
  EXPECT_EQ(saves()[0].count("city"), 0u);
}

TEST_F(ProfileScreenTest, ABlankNicknameSendsNothing) {
  login({{"nickname", ""}});
  open(1);
  // Some edit is needed to enable the save button; otherwise the tap would never get as far as the
  // nickname check.
  confirmGender("女");
  save();
  EXPECT_EQ(toastOnScreen(), "昵称不可为空");
  EXPECT_TRUE(saves().empty());
  EXPECT_TRUE(kitShowing());
}

TEST_F(ProfileScreenTest, ASuccessfulSaveEndsWithTheFingerprintOffer) {
  // The offer appears only when the device supports fingerprints, the account is not tagged "YES"
  // yet and the app setting is on; three of the cases break one condition each. Declining writes
  // "NO" and also turns the app setting off, while accepting writes "YES" and leaves it on.
  // Without device support the tag stays empty.
  struct Case {
    bool support;
    bool tagged;
    std::optional<bool> setting;
    const char* answer;  // nullptr: no offer expected
    std::string tag;
    std::optional<bool> settingAfter;
  } cases[] = {
      {false, false, true, nullptr, "", true},
      {true, true, true, nullptr, "YES", true},
      {true, false, false, nullptr, "NO", false},
      {true, false, true, "取消", "NO", false},
      {true, false, true, "启用", "YES", true},
  };
  for (const auto& c : cases) {
    platform::Device::current().biometrics = c.support;
    login();
    if (c.tagged) {
      auto lite = RQASLiteUserInKeychain::initWithRQUserModel(*RQASUserManager::defaultUserManager().currentUser());
      lite.touchIdTag = "YES";
      // The keychain entry is built as a separate object, so the tag takes effect only once the
      // entry is written back.
      RQASUserManager::keychainUpdateUser(lite);
    } else {
      auto lite = RQASLiteUserInKeychain::initWithRQUserModel(*RQASUserManager::defaultUserManager().currentUser());
      RQASUserManager::keychainUpdateUser(lite);
    }
    if (c.setting) RQASUserManager::setCustomTouchIdInAppSetting(*c.setting);
    open(1);
    confirmGender("女");
    save();
    ASSERT_TRUE(screen->usermodel());
    // Compares the objects themselves: after a save the screen must hold the manager's current
    // user, not its own older one. The gender of 2 has made the round trip through the server's
    // record.
    EXPECT_EQ(screen->usermodel(), RQASUserManager::defaultUserManager().currentUser());
    EXPECT_EQ(screen->usermodel()->gender, 2u);
    if (c.answer) {
      auto alert = ScreenDriver::frontAlert();
      ASSERT_TRUE(alert) << c.answer;
      EXPECT_EQ(alert->title(), "登录成功");
      EXPECT_EQ(alert->message, "是否启用指纹服务，用于登录帐号\r\n138*****678");
      ASSERT_TRUE(ScreenDriver::tapAlertButton(c.answer));
      finishAnimations();
    } else {
      EXPECT_FALSE(ScreenDriver::frontAlert());
    }
    EXPECT_FALSE(kitShowing()) << c.support << c.tagged;
    EXPECT_EQ(completions, 0);
    EXPECT_EQ(RQASUserManager::touchIdTagWithUserId("42"), c.tag) << c.support << c.tagged << c.setting.value_or(false);
    EXPECT_EQ(RQASUserManager::readCustomTouchIdFromAppSetting(), c.settingAfter);
    // Every case logs in as user 42, so a tag left in the keychain would decide the outcome of the
    // next case.
    RQASUserManager::defaultUserManager().keychainRemoveUser(RQASUserManager::defaultUserManager().currentUser());
  }
}

TEST_F(ProfileScreenTest, SaveSuccessToastFollowsTheUpdateNotification) {
  login();
  open(1);
  std::vector<std::string> order;
  auto token = platform::NotificationCenter::defaultCenter().addObserver(
      kRQASDidUpdateInfoNotification, nullptr, [&](const platform::Notification&) {
        // Notes which toast is up at the moment of the notification. Nothing after the colon means
        // that the toast had not appeared yet, which settles the order of the two.
        order.push_back("update:" + toastOnScreen());
      });
  confirmGender("女");
  ASSERT_TRUE(ScreenDriver::tapView(screen->saveButton()));
  settle();
  ASSERT_EQ(order.size(), 1u);
  EXPECT_EQ(order[0], "update:");
  EXPECT_EQ(toastOnScreen(), "保存成功");
}

TEST_F(ProfileScreenTest, ASaveEndsAsUsualAfterTheUserHasGoneBack) {
  struct Case {
    long type;
    nlohmann::json refusal;  // null: the service saves; a refusal stays for the cases after it
    std::string toast;
    bool offer;
  } cases[] = {
      {0, nullptr, "保存成功", false},
      {1, nullptr, "保存成功", true},
      {1, {{"status", 0}, {"message", "资料修改失败"}}, "资料修改失败", false},
  };
  // Support is on for all the cases, so a missing offer is due to settings mode or to the refusal
  // and not to the device.
  platform::Device::current().biometrics = true;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.toast + (c.type == 1 ? " after registration" : " in settings"));
    login();
    RQASUserManager::setCustomTouchIdInAppSetting(true);
    if (!c.refusal.is_null()) server().route("/sdkAccount/updateUserInfo", c.refusal);
    open(c.type);
    // Holding starts after the screen has opened and before the gender is confirmed, since
    // settings mode sends its save right there. The request then stays unanswered while the user
    // goes back.
    server().hold();
    confirmGender("女");  // settings mode saves here
    if (c.type == 1) {
      ASSERT_TRUE(ScreenDriver::tapView(screen->saveButton()));
    }
    ASSERT_TRUE(server().waitForHeldRequest());
    ASSERT_TRUE(ScreenDriver::back()) << ScreenDriver::dump();
    finishAnimations();
    // The pop must be complete before the test drops its own reference, or the navigation would
    // still keep the screen alive.
    ASSERT_EQ(root->navigationController()->topViewController(), root);
    // Only the save itself may keep the screen now.
    screen.reset();
    server().release();
    settle();
    finishAnimations();
    EXPECT_EQ(toastOnScreen(), c.toast);
    if (c.offer) {
      auto alert = ScreenDriver::frontAlert();
      ASSERT_TRUE(alert) << ScreenDriver::dump();
      EXPECT_EQ(alert->title(), "登录成功");
      ASSERT_TRUE(ScreenDriver::tapAlertButton("启用"));
      finishAnimations();
      EXPECT_EQ(RQASUserManager::touchIdTagWithUserId("42"), "YES");
      EXPECT_FALSE(kitShowing()) << "the offer closes the kit";
    } else {
      EXPECT_FALSE(ScreenDriver::frontAlert());
      EXPECT_TRUE(kitShowing());
    }
    EXPECT_EQ(completions, 0);
    RQASUserManager::defaultUserManager().keychainRemoveUser(RQASUserManager::defaultUserManager().currentUser());
    host->dismiss(false, nullptr);
    finishAnimations();
  }
}

TEST_F(ProfileScreenTest, AFailedSaveKeepsTheLabelsAndEnablesSave) {
  // One reply is a refusal with a message, the other a bare string in place of an object. The
  // exact toast is known only for the first; the second just has to produce some text.
  for (const auto& reply : {nlohmann::json{{"status", 0}, {"message", "资料修改失败"}}, nlohmann::json("not json")}) {
    login();
    server().route("/sdkAccount/updateUserInfo", reply);
    open(1);
    confirmGender("女");
    save();
    EXPECT_FALSE(toastOnScreen().empty());
    if (reply.is_object()) {
      EXPECT_EQ(toastOnScreen(), "资料修改失败");
    }
    EXPECT_TRUE(screen->saveButton()->enabled());
    EXPECT_EQ(screen->sexLabel()->text(), "女");
    EXPECT_TRUE(kitShowing());
    host->dismiss(false, nullptr);
    finishAnimations();
  }
}

TEST_F(ProfileScreenTest, TheGenderSheetTicksTheShownGender) {
  login({{"gender", 1}});
  open(1);
  tapRow("性别");
  auto sheets = ScreenDriver::findByTag(RQASUserInfoModifyViewController::kGenderSheetTag);
  ASSERT_EQ(sheets.size(), 1u);
  auto sheet = std::dynamic_pointer_cast<RQASActionSheet>(sheets[0]);
  // The first tick belongs to 女 and the second to 男, so gender 1 leaves only the second visible.
  EXPECT_TRUE(sheet->firstimage()->hidden);
  EXPECT_FALSE(sheet->secondimage()->hidden);
  ASSERT_TRUE(ScreenDriver::tap("女"));
  EXPECT_FALSE(sheet->firstimage()->hidden);
  EXPECT_TRUE(sheet->secondimage()->hidden);
  EXPECT_TRUE(sheet->window()) << "a tick leaves the sheet open";
  ASSERT_TRUE(ScreenDriver::tap("确定"));
  finishAnimations();
  EXPECT_EQ(screen->sexLabel()->text(), "女");
  EXPECT_FALSE(sheet->window());
  host->dismiss(false, nullptr);
  finishAnimations();

  login({{"gender", 0}});
  open(1);
  // With no gender stored, confirming an untouched sheet must not pick one.
  confirmGender(nullptr);
  EXPECT_EQ(screen->sexLabel()->text(), "未填写");
}

TEST_F(ProfileScreenTest, TheBirthdayWheel) {
  // Fixes the present at 2023-11-15, 06:13 in Shanghai. The latest year and month the wheels may
  // reach depend on it.
  platform::RunLoop::main().setWallSeconds(1700000000);
  struct Case {
    const char* language;
    const char* locale;
    int year, month;  // the wheels'
  } cases[] = {{"zh-cn", "zh_CN", 0, 1}, {"zh-hk", "zh-Hant_CN", 0, 1}, {"en-us", "en_CN", 2, 0}};
  for (const auto& c : cases) {
    startKit(c.language);
    login();
    open(1);
    double now = platform::RunLoop::main().wallSeconds();
    tapRow("生日");
    auto wheel = screen->dateP();
    ASSERT_TRUE(wheel);
    EXPECT_EQ(wheel->locale, c.locale);
    EXPECT_EQ(wheel->tag, RQASUserInfoModifyViewController::kBirthdayWheelTag);
    EXPECT_EQ(RQAS_dayStringFromDate(wheel->date()), "1991-01-01");
    ASSERT_TRUE(wheel->maximumDate());
    EXPECT_NEAR(*wheel->maximumDate(), now, 1);
    // Its last year holds no later month than today's: a later one comes back.
    ASSERT_TRUE(ScreenDriver::turnWheel(wheel->wheels(), c.year, 100)) << ScreenDriver::dump();
    // A hundred rows on from 1991 overshoots, so the wheel stops at its last year, 2023. January
    // is kept, as it lies before the latest date.
    EXPECT_EQ(RQAS_dayStringFromDate(wheel->date()), "2023-01-01");
    // Eleven rows on from January is December 2023, which is later than the mid-November limit, so
    // the picker settles on the maximum date itself.
    ASSERT_TRUE(ScreenDriver::turnWheel(wheel->wheels(), c.month, 11));
    EXPECT_EQ(wheel->date(), *wheel->maximumDate());
    host->dismiss(false, nullptr);
    finishAnimations();
    screen.reset();
  }
  login({{"birthday", "2000-12-31"}});
  open(1);
  tapRow("生日");
  EXPECT_EQ(RQAS_dayStringFromDate(screen->dateP()->date()), "2000-12-31");
  // It shows over 0.3 s and hides over 0.2 s.
  ASSERT_TRUE(ScreenDriver::tapView(visibleById("birthdayConfirm")));
  // At 0.15 s the hiding is still under way; the further 0.06 s makes 0.21 s, just past its end.
  advance(0.15);
  EXPECT_FALSE(screen->dateview()->hidden);
  advance(0.06);
  EXPECT_TRUE(screen->dateview()->hidden);
  EXPECT_EQ(screen->dateLabel()->text(), "2000-12-31");
  // Drops the animations recorded so far, so that the first record is the one that shows the
  // wheel.
  uikit::ViewAnimation::clearRecords();
  tapRow("生日");
  auto records = uikit::ViewAnimation::records();
  ASSERT_FALSE(records.empty());
  EXPECT_EQ(records.front().duration, 0.3);
}

TEST_F(ProfileScreenTest, TheRegionRowNeedsTheList) {
  // The list of the start-up is dropped by a bad answer.
  server().route("/SdkAccount/getArea", nlohmann::json{{"status", 1}, {"bean", {{"province", "x"}}}});
  RQASUserManager::resetShared();
  scriptStartup();
  // Set after scriptStartup and before startKit, so that the list request made at start-up meets
  // this answer and the row finds no regions.
  server().route("/SdkAccount/getArea", nlohmann::json{{"status", 1}, {"bean", "not a list"}});
  startKit();
  login();
  open(1);
  settle();
  tapRow("地区");
  EXPECT_EQ(toastOnScreen(), "未获取到地区信息");
  EXPECT_FALSE(screen->citychoose());
}

TEST_F(ProfileScreenTest, TheRegionDataCheckAsksOnlyForWhatIsMissing) {
  struct Case {
    const char* name;
    bool list, country;
    bool countryFails;
    // Paths requested when the screen opens, in order. A failing country request does not stop the
    // region list from being asked for; it only adds a toast.
    std::vector<std::string> requests;
    std::string toast;
  } cases[] = {
      {"list present", true, true, false, {}, ""},
      {"country info present", false, true, false, {"/SdkAccount/getArea"}, ""},
      {"neither", false, false, false, {"/sdkAccount/getCurCountryInfo", "/SdkAccount/getArea"}, ""},
      {"country info fails", false, false, true, {"/sdkAccount/getCurCountryInfo", "/SdkAccount/getArea"}, "国家信息失败"},
  };
  for (const auto& c : cases) {
    RQASUserManager::resetShared();
    scriptStartup();
    if (!c.list) server().route("/SdkAccount/getArea", nlohmann::json{{"status", 0}, {"message", "no"}});
    if (!c.country) server().route("/sdkAccount/getCurCountryInfo", nlohmann::json{{"status", 0}, {"message", "no"}});
    startKit();
    // Changed only after the kit has started, so a toast with this message must come from the
    // screen's own request.
    if (c.countryFails)
      server().route("/sdkAccount/getCurCountryInfo", nlohmann::json{{"status", 0}, {"message", "国家信息失败"}});
    login();
    // Start-up and login have sent requests too; only those from this index on belong to the
    // screen.
    size_t before = server().operations().size();
    root = RQASBaseViewController::presentViewControllerFrom<RootScreen>(host.get());
    screen = RQASUserInfoModifyViewController::initWithType(1);
    root->navigationController()->push(screen, false);
    settle();
    std::vector<std::string> paths;
    auto ops = server().operations();
    for (size_t i = before; i < ops.size(); ++i) paths.push_back(ops[i].path);
    EXPECT_EQ(paths, c.requests) << c.name;
    if (!c.toast.empty()) {
      EXPECT_EQ(toastOnScreen(), c.toast) << c.name;
    }
    host->dismiss(false, nullptr);
    finishAnimations();
    screen.reset();
  }
}

TEST_F(ProfileScreenTest, SettingsRowsChangePasswordSwitchAndLogout) {
  platform::Device::current().biometrics = true;
  observeSessionNotifications();
  // An account with neither mobile nor email is treated as a third-party one that has no password
  // to change, so the row answers with a toast and records no click. The default account further
  // down has a mobile and gets the editor.
  login({{"mobile", ""}, {"email", ""}});
  open(0);
  tapRow("修改密码");
  EXPECT_EQ(toastOnScreen(), "第三方登录用户暂无初始密码");
  EXPECT_FALSE(recorded("page_userinfo_click_ResetPassword"));
  host->dismiss(false, nullptr);
  finishAnimations();

  login();
  open(0);
  tapRow("修改密码");
  EXPECT_TRUE(recorded("page_userinfo_click_ResetPassword"));
  EXPECT_TRUE(std::dynamic_pointer_cast<RQASEditPasswordViewController>(
      root->navigationController()->topViewController()));
  ASSERT_TRUE(ScreenDriver::back());
  finishAnimations();

  auto cell = this->cell({3, 0});
  ASSERT_TRUE(cell);
  // Read before the tap, because the switch changes only the app setting: the account's own tag
  // must be the same afterwards.
  auto tag = RQASUserManager::touchIdTagWithUserId("42");
  ASSERT_TRUE(ScreenDriver::tapView(cell->touchIdSwitch));
  EXPECT_EQ(RQASUserManager::readCustomTouchIdFromAppSetting(), true);
  EXPECT_EQ(RQASUserManager::touchIdTagWithUserId("42"), tag);

  tapRow("退出登录");
  ASSERT_TRUE(ScreenDriver::tapAlertButton("取消"));
  finishAnimations();
  EXPECT_TRUE(kitShowing());
  EXPECT_TRUE(RQASUserManager::defaultUserManager().isUserLogin());
  tapRow("退出登录");
  ASSERT_TRUE(ScreenDriver::tapAlertButton("退出"));
  finishAnimations();
  EXPECT_TRUE(recorded("page_userinfo_click_Signout"));
  EXPECT_FALSE(RQASUserManager::defaultUserManager().isUserLogin());
  EXPECT_NE(std::find(events.begin(), events.end(), "DidLogout"), events.end());
  EXPECT_FALSE(kitShowing());
}

TEST_F(ProfileScreenTest, AppearancesAddOneObserverAndOneStripAndReleaseClearsTheWindow) {
  loadRegions(regions());
  login();
  open(1);
  // Two more appearances: the nickname editor pushed and popped twice.
  for (int i = 0; i < 2; ++i) {
    tapRow("昵称");
    EXPECT_TRUE(recorded("page_userinfo_click_Nickname"));
    ASSERT_TRUE(ScreenDriver::back());
    finishAnimations();
  }
  int runs = 0;
  auto user = std::make_shared<RQUserModel>(*RQASUserManager::defaultUserManager().currentUser());
  user->nickname = "通知里的名字";
  auto probe = platform::NotificationCenter::defaultCenter().addObserver(
      kRQASDidUpdateInfoNotification, nullptr, [&](const platform::Notification&) { ++runs; });
  platform::NotificationCenter::defaultCenter().post(kRQASDidUpdateInfoNotification, user);
  EXPECT_EQ(screen->nicknameLabel()->text(), "通知里的名字");
  size_t strips = 0;
  // Finds the strip by its frame, a 64-high band right above the content. Each comparison adds 0
  // or 1; a strip added at every appearance would give 3 here.
  for (const auto& v : screen->view()->subviews()) strips += v->frame() == uikit::Rect{0, -64, uikit::Screen::width(), 64};
  EXPECT_EQ(strips, 1u);
  // The overlays, then the release.
  tapRow("生日");
  ASSERT_TRUE(ScreenDriver::tapView(visibleById("birthdayDimming")));
  tapRow("地区");
  ASSERT_TRUE(ScreenDriver::tapView(screen->citychoose()->bodyView()));
  finishAnimations();
  // The navigation stack, the root and the test each keep the screen alive, so all of them are let
  // go before the weak pointer is checked.
  std::weak_ptr<RQASUserInfoModifyViewController> weak = screen;
  screen.reset();
  host->dismiss(false, nullptr);
  finishAnimations();
  root.reset();
  runUntilIdle();
  EXPECT_TRUE(weak.expired());
  // The overlays sit in the window, not in the screen's view, so they would outlive the screen
  // unless its release takes them out.
  for (const auto& v : window->subviews()) {
    EXPECT_FALSE(std::dynamic_pointer_cast<RQASCityChooseVC>(v));
    EXPECT_NE(v->accessibilityIdentifier, "birthdayDimming");
  }
  // Posting once more shows that a notification after the release does no harm. The probe's count
  // of 2 proves that both posts were delivered.
  platform::NotificationCenter::defaultCenter().post(kRQASDidUpdateInfoNotification, user);
  EXPECT_EQ(runs, 2);
}

TEST_F(ProfileScreenTest, SettingsModeSavesEachConfirmedEditAtOnce) {
  loadRegions(regions());
  login({{"gender", 1}});
  open(0);
  confirmGender("女");
  settle();
  ASSERT_EQ(saves().size(), 1u);
  EXPECT_EQ(saves()[0]["gender"], "2");
  confirmCity(1, 1);
  settle();
  ASSERT_EQ(saves().size(), 2u);
  EXPECT_EQ(saves()[1]["city"], "深圳");
  // From here on the service refuses. The third save still counts as sent, and the label keeps the
  // birthday the wheel opened on.
  server().route("/sdkAccount/updateUserInfo", nlohmann::json{{"status", 0}, {"message", "稍后再试"}});
  tapRow("生日");
  ASSERT_TRUE(ScreenDriver::tapView(visibleById("birthdayConfirm")));
  settle();
  EXPECT_EQ(saves().size(), 3u);
  EXPECT_EQ(toastOnScreen(), "稍后再试");
  EXPECT_EQ(screen->dateLabel()->text(), "1991-01-01") << "a failed save keeps the new text";
  EXPECT_TRUE(kitShowing());
}

TEST_F(ProfileScreenTest, ANewAccountNamesItselfPicksARegionAndSaves) {
  loadRegions(regions());
  observeSessionNotifications();
  login({{"nickname", ""}, {"gender", 0}});
  open(1);
  tapRow("昵称");
  auto editor = std::dynamic_pointer_cast<RQASNickNameViewController>(root->navigationController()->topViewController());
  ASSERT_TRUE(editor);
  ASSERT_TRUE(ScreenDriver::tapView(editor->textField()));
  ASSERT_TRUE(ScreenDriver::type("新来的人"));
  ASSERT_TRUE(ScreenDriver::tapView(editor->saveButton()));
  settle();
  finishAnimations();
  EXPECT_EQ(root->navigationController()->topViewController(), screen);
  EXPECT_EQ(screen->nicknameLabel()->text(), "新来的人");
  EXPECT_TRUE(screen->saveButton()->enabled());
  confirmCity(1, 0);
  // Forgets the events of the login and of the nickname save, so the first one left comes from the
  // save that follows.
  events.clear();
  save();
  auto sent = saves();
  // The first request is the nickname editor's own save, the second the profile's, which repeats
  // the name along with the region.
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(sent[1]["nickname"], "新来的人");
  EXPECT_EQ(sent[1]["province"], "广东");
  EXPECT_EQ(sent[1]["city"], "广州");
  ASSERT_FALSE(events.empty());
  EXPECT_EQ(events[0].rfind("DidUpdateInfo:42", 0), 0u) << events[0];
  EXPECT_FALSE(kitShowing());
  EXPECT_EQ(completions, 0);
  // Goes through the log of the whole flow, including login and both saves: neither the token nor
  // its request parameter may appear in any line.
  for (const auto& l : logLines) {
    EXPECT_EQ(l.find(kToken), std::string::npos) << l;
    EXPECT_EQ(l.find("tk="), std::string::npos) << l;
  }
}

// A mobile of at least seven digits shows its first and last three around five stars, whatever its
// length, so "1234567" becomes "123*****567". A shorter one falls through to the email, whose name
// keeps two letters at each end with one star per hidden letter: "abcde" gives "ab*de". A name of
// four letters hides nothing and gives no result, as does text without an @.
TEST(AccountMaskerTest, MasksMobileThenEmail) {
  struct Case {
    const char* mobile;
    const char* email;
    std::optional<std::string> masked;
  } cases[] = {{"13812345678", "", "138*****678"},    {"1234567", "", "123*****567"},
               {"123456", "abcdef@x.com", "ab**ef@x.com"}, {"", "abcde@x.com", "ab*de@x.com"},
               {"", "abcd@x.com", std::nullopt},          {"", "nomail", std::nullopt},
               {"", "", std::nullopt}};
  for (const auto& c : cases) EXPECT_EQ(RQAS_maskedAccount(c.mobile, c.email), c.masked) << c.mobile << c.email;
}

}  // namespace
}  // namespace qf::accountkit::ui::test
