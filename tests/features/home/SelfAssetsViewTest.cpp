/*
 * Feeds the Home tab's assets header and safety footer with models built from JSON, then reads
 * their labels and searches the screen for the same texts. The header tests attach a freshly
 * loaded header to the first navigation stack's top page, so texts and taps go through the real
 * view tree. Login state and the eye flag live in the shared ZQRUserInfoCenter, not in the header,
 * so tests that depend on them set them before loading it. Blocks set on the view append to locals
 * captured by reference, which shows what a tap passed on and how often.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "features/home/ZQRHomeDownView.h"
#include "features/home/ZQRHomePageSelfAssetsView.h"
#include "platform/ui/Image.h"
#include "platform/ui/driver/ScreenDriver.h"
#include "session/ZQRUserInfoCenter.h"
#include "tests/session/SessionFixture.h"
#include "tests/support/net/PumpUntil.h"

namespace qf::home::test {
namespace {

using nlohmann::json;
using session::ZQRUserInfoCenter;
using uikit::driver::ScreenDriver;

// Uses EXPECT because ASSERT cannot be used in a function that returns a value. A failed decode is
// reported together with its JSON, and the model is still handed back.
std::shared_ptr<ZQRHomePageModel> page(const json& data) {
  auto model = std::make_shared<ZQRHomePageModel>();
  EXPECT_TRUE(model->initWithDictionary(data)) << data;
  return model;
}

// Amounts are whole hundredths: 1234567 is shown as 12,345.67, 1200 as 12.00 and 345678 as
// 3,456.78.
const json kFigures{{"assets", 1234567}, {"proceeds", 1200}, {"totalProceeds", 345678}};

// The header on the Home tab's root page, in the session as the launcher
// wires it.
class SelfAssetsViewTest : public session::test::SessionFixture {
 protected:
  void SetUp() override {
    SessionFixture::SetUp();
    makeTabs();
  }
  // Only the origin is moved, 64 points down from the top; width and height stay as the layout
  // gave them. The view has to hang in the page because shows() and tap() look on the screen, not
  // in the view they are meant for.
  std::shared_ptr<ZQRHomePageSelfAssetsView> header() {
    auto view = ZQRHomePageSelfAssetsView::loadFromLayout();
    EXPECT_TRUE(view);
    if (view) {
      view->setFrame({0, 64, view->frame().width(), view->frame().height()});
      navs.at(0)->topViewController()->view()->addSubview(view);
    }
    ScreenDriver::dump();
    return view;
  }
  static bool shows(const std::string& text) { return !ScreenDriver::findByText(text).empty(); }
};

// Two choices are made independently. The eye flag turns the figures into asterisks but leaves a
// hint readable. The second line carries earnings only when the assets are not zero; with 0 or no
// figures it becomes the model's leftHint, or kNoAssetsHint when that is missing or empty. So
// assets of 0 give "0.00" with a hint, while absent figures give "-- --" with a hint.
TEST_F(SelfAssetsViewTest, FiguresFollowLoginMaskAndWhatTheModelHolds) {
  struct Row {
    std::string name;
    bool masked;
    json data;
    std::string total, line;
  };
  const std::vector<Row> rows{
      {"shown, holds", false, {{"assets", kFigures}}, "12,345.67", "昨日收益 12.00元 | 累计收益 3,456.78元"},
      {"shown, holds nothing", false, {{"assets", {{"assets", 0}}}, {"assetsInfo", {{"leftHint", "去理财"}}}}, "0.00",
       "去理财"},
      {"shown, no figures", false, json::object(), "-- --", ZQRHomePageSelfAssetsView::kNoAssetsHint},
      {"shown, empty hint", false, {{"assetsInfo", {{"leftHint", ""}}}}, "-- --",
       ZQRHomePageSelfAssetsView::kNoAssetsHint},
      {"masked, holds", true, {{"assets", kFigures}}, "****", "昨日收益 **** | 累计收益 ****"},
      {"masked, holds nothing", true, {{"assets", {{"assets", 0}}}}, "****", ZQRHomePageSelfAssetsView::kNoAssetsHint},
      {"masked, no figures", true, {{"assetsInfo", {{"leftHint", "去理财"}}}}, "****", "去理财"},
  };
  logIn("U1", "tk123");
  for (const auto& row : rows) {
    // The flag outlives the header, so each row sets it, unmasked rows included; otherwise a row
    // would inherit the one before.
    ZQRUserInfoCenter::share()->setEyeClose(row.masked);
    auto view = header();
    view->reloadSelfAssetsWithData(page(row.data));
    EXPECT_EQ(view->allAssetsLabel->text(), row.total) << row.name;
    EXPECT_EQ(view->assetsInfoLabel->text(), row.line) << row.name;
    EXPECT_TRUE(shows(row.total)) << row.name;
    EXPECT_TRUE(shows(row.line)) << row.name;
    EXPECT_EQ(view->assetsHideBtn->selected(), row.masked) << row.name;
    EXPECT_FALSE(shows("登录/注册")) << row.name;
    // Several rows expect the same texts, such as "****", so a header left in the page could
    // satisfy the next row's search.
    view->removeFromSuperview();
  }
  // Without a model: the dashes or the mask, and the default hint.
  for (bool masked : {false, true}) {
    ZQRUserInfoCenter::share()->setEyeClose(masked);
    auto view = header();
    // Figures and a strip are loaded first so that loadNoDataView has something to take away: the
    // strip must be hidden again and its constraint back at 0.
    view->reloadSelfAssetsWithData(page({{"assets", kFigures}, {"topInfo", {{"leftHint", "x"}}}}));
    view->loadNoDataView();
    EXPECT_TRUE(shows(masked ? "****" : "-- --"));
    EXPECT_TRUE(shows(ZQRHomePageSelfAssetsView::kNoAssetsHint));
    EXPECT_TRUE(view->riskView->hidden);
    EXPECT_EQ(view->loginBottomCons->constant(), 0);
    view->removeFromSuperview();
  }
}

// No logIn here, so the figures in the model must stay off the screen. The login hint starts as
// the layout's text, changes when a model brings a loginHint, and survives a later model without
// one.
TEST_F(SelfAssetsViewTest, LoggedOutOnlyTheLoginPartShowsWithTheServersHint) {
  auto view = header();
  const std::string before = view->logoutHintLabel->text();
  view->reloadSelfAssetsWithData(page({{"assets", kFigures}}));
  EXPECT_TRUE(shows(before));
  EXPECT_FALSE(shows("12,345.67"));
  // loginView is the part hidden while logged out; the login button further down still takes taps
  // in this state.
  EXPECT_TRUE(view->loginView->hidden);
  view->reloadSelfAssetsWithData(page({{"loginHint", "登录看收益"}}));
  EXPECT_TRUE(shows("登录看收益"));
  view->reloadSelfAssetsWithData(page(json::object()));
  EXPECT_TRUE(shows("登录看收益"));

  EXPECT_EQ(view->loginBtn->layer()->borderWidth, 1);
  EXPECT_EQ(view->loginBtn->layer()->borderColor, uikit::Color::rgb(37, 145, 255));
  EXPECT_EQ(view->loginBtn->layer()->cornerRadius, 4);
  // Tapped once before any block is set, so the button must cope with an empty userLoginBlock. The
  // count of 1 then belongs to the second tap alone.
  ASSERT_TRUE(ScreenDriver::tap("登录/注册"));
  int logins = 0;
  view->userLoginBlock = [&] { ++logins; };
  ASSERT_TRUE(ScreenDriver::tap("登录/注册"));
  EXPECT_EQ(logins, 1);
}

// The strip takes its room through loginBottomCons: kStripHeight while topInfo is there, 0 once a
// model comes without it. An empty rightHint does not blank the label, which keeps the text it had
// before the reload.
TEST_F(SelfAssetsViewTest, ThePromptStripShowsOnlyWithTopInfoAndKeepsItsTextsForEmptyHints) {
  logIn("U1", "tk123");
  auto view = header();
  const std::string right = view->riskRightLabel->text();
  view->reloadSelfAssetsWithData(page({{"topInfo", {{"leftHint", "完成风险测评"}, {"rightHint", ""}}}}));
  EXPECT_FALSE(view->riskView->hidden);
  EXPECT_EQ(view->loginBottomCons->constant(), ZQRHomePageSelfAssetsView::kStripHeight);
  EXPECT_TRUE(shows("完成风险测评"));
  EXPECT_TRUE(shows(right));
  std::vector<std::string> jumps;
  view->topInfoViewBlock = [&](const std::string& http, const std::string& title, const std::string& native) {
    jumps.push_back(http + "|" + title + "|" + native);
  };
  ASSERT_TRUE(ScreenDriver::tap("完成风险测评"));
  // This topInfo has neither addresses nor a title, so the block gets three empty strings, which
  // two bars join into "||".
  EXPECT_EQ(jumps, std::vector<std::string>{"||"});

  view->reloadSelfAssetsWithData(page(json::object()));
  EXPECT_TRUE(view->riskView->hidden);
  EXPECT_EQ(view->loginBottomCons->constant(), 0);
  // The tap has to miss now that the strip is hidden, which leaves jumps at the single entry from
  // before.
  EXPECT_FALSE(ScreenDriver::tap("完成风险测评"));
  EXPECT_EQ(jumps.size(), 1u);
}

TEST_F(SelfAssetsViewTest, JumpAddressesAndTheFiguresTap) {
  struct Row {
    std::string name;
    std::optional<json> hint;
    std::string fallback;
    std::map<std::string, std::string> expected;
  };
  const std::vector<Row> rows{
      {"no record", std::nullopt, "native://minePage",
       {{"nativeUrl", "native://minePage"}, {"httpUrl", ""}, {"title", ""}}},
      {"no native link", json{{"httpUrl", "https://h"}, {"title", "资产"}}, "native://minePage",
       {{"nativeUrl", "native://minePage"}, {"httpUrl", "https://h"}, {"title", "资产"}}},
      {"own link", json{{"nativeUrl", "native://wealthPage"}}, "native://minePage",
       {{"nativeUrl", "native://wealthPage"}, {"httpUrl", ""}, {"title", ""}}},
      {"strip default", std::nullopt, "", {{"nativeUrl", ""}, {"httpUrl", ""}, {"title", ""}}},
  };
  for (const auto& row : rows) {
    std::optional<ZQRHintInfoModel> hint;
    if (row.hint) {
      // The optional stays empty for rows without a hint, which tests "no record" apart from a
      // record that merely lacks links.
      hint.emplace();
      ASSERT_TRUE(hint->initWithDictionary(*row.hint));
    }
    EXPECT_EQ(ZQRHomePageSelfAssetsView::getJumpAddress(hint, row.fallback), row.expected) << row.name;
  }

  logIn("U1", "tk123");
  ZQRUserInfoCenter::share()->setEyeClose(false);
  auto view = header();
  view->reloadSelfAssetsWithData(
      page({{"assets", kFigures}, {"assetsInfo", {{"leftHint", "看看"}, {"httpUrl", "https://h"}, {"title", "资产"}}}}));
  // With no block set yet the tap must still land on the figures and do no harm; jumps is filled
  // by the second tap only.
  ASSERT_TRUE(ScreenDriver::tap("12,345.67"));
  std::vector<std::string> jumps;
  view->clickAssetsViewBlock = [&](const std::string& http, const std::string& title, const std::string& native) {
    jumps.push_back(http + "|" + title + "|" + native);
  };
  ASSERT_TRUE(ScreenDriver::tap("12,345.67"));
  // The assetsInfo has no nativeUrl, so the third part is the fallback the view itself passes. The
  // order is http, title, native.
  EXPECT_EQ(jumps, std::vector<std::string>{"https://h|资产|native://minePage"});
}

// A tap inverts the flag in the user centre, the centre calls its targets, and the target
// registered here for the view redraws the figures. The flag is also kept per user, under the
// user's id.
TEST_F(SelfAssetsViewTest, TheEyeInvertsStoresTheFlagForTheUserAndTellsEveryone) {
  logIn("U1", "tk123");
  ZQRUserInfoCenter::share()->setEyeClose(true);
  auto view = header();
  EXPECT_TRUE(view->assetsHideBtn->selected());
  EXPECT_EQ(view->assetsHideBtn->imageForState(uikit::Selected)->name(), "assets_close");
  EXPECT_EQ(view->assetsHideBtn->imageForState(uikit::Normal)->name(), "assets_display");
  ASSERT_TRUE(uikit::Image::exists("assets_close") && uikit::Image::exists("assets_display"));

  auto listener = std::make_shared<int>(0);
  // The callback holds a raw pointer so that it does not itself keep its own target alive; the
  // local shared_ptr owns the counter until the test ends.
  ZQRUserInfoCenter::share()->addTarget(listener, [count = listener.get()](ZQRUserInfoCenter&) { ++*count; });
  ZQRUserInfoCenter::share()->addTarget(view, [shown = view.get()](ZQRUserInfoCenter& center) {
    // The argument says whether figures are shown, hence the negated closed flag.
    shown->loadLoginUserAssetsInfo(!center.eyeClose);
  });
  // Gives nullopt when U1 has no entry. Comparing that with false or true is then false, so the
  // waits below cannot pass on a missing entry.
  auto stored = [] {
    auto dic = ZQRUserInfoCenter::share()->eye_close_dic().value_or(json::object());
    return dic.contains("U1") ? std::optional<bool>(dic["U1"].get<bool>()) : std::nullopt;
  };
  view->reloadSelfAssetsWithData(page({{"assets", kFigures}}));
  EXPECT_TRUE(shows("****"));

  ASSERT_TRUE(ScreenDriver::tapView(view->assetsHideBtn));
  runUntilIdle();
  EXPECT_FALSE(view->assetsHideBtn->selected());
  EXPECT_FALSE(ZQRUserInfoCenter::share()->eyeClose);
  // The flag itself is checked right after the loop goes idle, while the stored copy is polled for
  // because it may arrive later.
  EXPECT_TRUE(qf::testing::pumpUntil([&] { return stored() == false; }));
  EXPECT_TRUE(shows("12,345.67"));
  ASSERT_TRUE(ScreenDriver::tapView(view->assetsHideBtn));
  runUntilIdle();
  EXPECT_TRUE(view->assetsHideBtn->selected());
  EXPECT_TRUE(ZQRUserInfoCenter::share()->eyeClose);
  EXPECT_TRUE(qf::testing::pumpUntil([&] { return stored() == true; }));
  EXPECT_TRUE(shows("****"));
  // One call for each of the two taps. The setEyeClose at the top came before the listener was
  // added and is not counted.
  EXPECT_EQ(*listener, 2);
}

// The footer is the first of three top-level objects in its layout. Refreshing with no record
// leaves the layout's hint, and so does a record whose subTitle is empty, while its mainTitle and
// content still appear.
TEST_F(SelfAssetsViewTest, TheSafetyFooterTakesOnlyTheTextsThatAreThere) {
  auto load = ZQRHomeDownView::loadLayout();
  ASSERT_EQ(load.topLevelObjects.size(), 3u);
  auto footer = std::dynamic_pointer_cast<ZQRHomeDownView>(load.topLevelObjects[0]);
  ASSERT_TRUE(footer);
  EXPECT_EQ(load.topLevelObjects[1]->className(), "View");
  navs.at(0)->topViewController()->view()->addSubview(footer);
  const std::string layoutHint = footer->hintLabel->text();
  footer->refreshWithData(std::nullopt);
  EXPECT_TRUE(shows(layoutHint));
  ZQRSaftyInfoModel safety;
  ASSERT_TRUE(safety.initWithDictionary({{"mainTitle", "资金安全"}, {"subTitle", ""}, {"content", "银行存管"}}));
  footer->refreshWithData(safety);
  EXPECT_TRUE(shows("资金安全"));
  EXPECT_TRUE(shows(layoutHint));
  EXPECT_TRUE(shows("银行存管"));
}

}  // namespace
}  // namespace qf::home::test
