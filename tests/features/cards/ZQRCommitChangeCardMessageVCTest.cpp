/*
 * Checks the first step of a card change, where the region in which the card was registered is
 * chosen from a two-column wheel. A tap on the panel slides the picker up, its done button joins
 * province and city into the field and slides it down, and the next button stores the field's text
 * in the parameters and opens the reason page. The region map comes from the server or from a
 * cache, so the tests stub the reply before opening the page, and one of them clears the cache to
 * have another map fetched.
 */
#include "features/cards/ZQRCommitChangeCardMessageVC.h"

#include <gtest/gtest.h>

#include "features/cards/ZQRAddressPickView.h"
#include "features/cards/ZQRChangeReasonVc.h"
#include "features/cards/base/ZQRBankCardNet.h"
#include "platform/runtime/UserDefaults.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Screen.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TextField.h"
#include "platform/ui/ViewAnimation.h"
#include "platform/ui/driver/ScreenDriver.h"
#include "tests/features/cards/ChangeFlowFixture.h"
#include "ui/LongPressButton.h"

namespace qf::cards {
namespace {

using uikit::Rect;
using uikit::driver::ScreenDriver;

// Serves for stubbing the region map and for counting how often it was asked for.
constexpr const char* kRegionMap = "/api/extra/map";

// Adds helpers that go through the page's real panel and done button, each waiting for the slide
// to finish.
class RegionPageTest : public test::ChangeFlowFixture {
 protected:
  // Reached from Mine or the help centre, the chain goes up without the tab
  // bar; the page places its picker above one all the same.
  std::shared_ptr<ZQRCommitChangeCardMessageVC> open(bool hidesTabBar = true) {
    auto page = std::make_shared<ZQRCommitChangeCardMessageVC>();
    page->param = std::make_shared<ChangeCardParamModel>();
    page->hidesBottomBarWhenPushed = hidesTabBar;
    navs[0]->push(page, false);
    finish();
    return page;
  }
  void tapPanel(const std::shared_ptr<ZQRCommitChangeCardMessageVC>& page) {
    tap(page->panel);
    finish();
  }
  void done(const std::shared_ptr<ZQRCommitChangeCardMessageVC>& page) {
    tap(page->addressPickView->complateBtn);
    finish();
  }
  // Gives the duration of the latest recorded animation, or -1 if there is none, a value that no
  // expected duration equals.
  static double lastAnimation() {
    auto records = uikit::ViewAnimation::records();
    return records.empty() ? -1 : records.back().duration;
  }
};

// Runs the same sequence on a tall and a short screen, because only the short one scrolls its
// content when the picker opens.
TEST_F(RegionPageTest, LayoutAndThePickerSlidingOnEachScreen) {
  for (auto size : {platform::Device::ScreenSize::Medium375x667, platform::Device::ScreenSize::Small320x568}) {
    useScreen(size);
    const double w = uikit::Screen::width(), h = uikit::Screen::height();
    SCOPED_TRACE(h);
    // Takes away the page from the previous screen size, so that the new one is laid out from
    // scratch.
    navs[0]->popToRoot(false);
    auto page = open();
    EXPECT_EQ(page->backGroundScorllView->frame(), (Rect{0, 0, w, h}));
    EXPECT_EQ(page->backGroundScorllView->contentSize(), (uikit::Size{w, h + 100}));
    EXPECT_FALSE(page->backGroundScorllView->scrollEnabled);
    auto question = ScreenDriver::findByText(ZQRCommitChangeCardMessageVC::kQuestion);
    ASSERT_EQ(question.size(), 1u);
    // The question keeps its fixed width of 343 on both screens, while the panel and field below
    // follow the screen's width.
    EXPECT_EQ(question[0]->frame(), (Rect{16, 20, 343, 20}));
    EXPECT_EQ(page->panel->frame(), (Rect{0, 55.5, w, 70}));
    EXPECT_EQ(page->pickAddressField->frame(), (Rect{19, 37, w - 38, 22.5}));
    EXPECT_EQ(page->pickAddressField->placeholder, "选择地址");
    EXPECT_FALSE(page->pickAddressField->enabled());
    EXPECT_EQ(page->nextBtn->frame().y(), 247.5);
    EXPECT_FALSE(page->nextBtn->enabled());
    // Out of sight although it is less than a screen down: the view is only h - 64 high, so at 667
    // the picker starts at 623 and the view ends at 603.
    EXPECT_EQ(page->addressPickView->frame(), (Rect{0, h - 44, w, 259.8}));
    EXPECT_EQ(page->addressPickView->superview(), page->view());

    tapPanel(page);
    EXPECT_EQ(lastAnimation(), 0.25);
    // The page's view begins under the 64-point bars: the picker ends at the
    // screen's bottom.
    EXPECT_EQ(page->view()->frame(), (Rect{0, 64, w, h - 64}));
    // The top lands at 667 - 64 - 259.8 = 343.2 on the tall screen and at 568 - 64 - 259.8 = 244.2
    // on the short one, where it would reach over the button at 247.5.
    EXPECT_DOUBLE_EQ(page->addressPickView->frame().y(), h - 64 - 259.8);
    const bool small = h <= 568;
    // The short screen moves its content up by 200 and may be scrolled while the picker is open;
    // the tall one does neither.
    EXPECT_EQ(page->backGroundScorllView->contentOffset().y, small ? 200 : 0);
    EXPECT_EQ(page->backGroundScorllView->scrollEnabled, small);
    // A tap on the background above the picker, where it shows.
    const auto& background = page->backGroundScorllView;
    // A scroll view's bounds start at its content offset, so adding 10 gives a point just under
    // the visible top edge whether or not the content has moved.
    const uikit::Point above{w / 2, background->bounds().y() + 10};
    // A drag that ends where it began acts as a tap at an exact point, which keeps it clear of the
    // picker.
    ASSERT_TRUE(ScreenDriver::drag(background, above, above)) << ScreenDriver::dump();
    finish();
    EXPECT_EQ(lastAnimation(), 0.25);
    // Once closed, the picker rests at the full screen height, not at the h - 44 it had before its
    // first opening.
    EXPECT_EQ(page->addressPickView->frame().y(), h);
    EXPECT_EQ(page->backGroundScorllView->contentOffset().y, 0);
  }
}

// Uses the fixture's map of three provinces and one long-lived page, so each part starts from
// where the wheels were left by the part before.
TEST_F(RegionPageTest, DoneFillsTheFieldFromTheWheels) {
  auto page = open();
  auto wheels = page->addressPickView->cityPickView;
  auto& wheel = *wheels;
  auto turn = [&](int component, int rows) {
    ASSERT_TRUE(ScreenDriver::turnWheel(wheels, component, rows)) << ScreenDriver::dump();
    finish();
  };
  tapPanel(page);
  // Done without turning anything takes the first row of both columns.
  done(page);
  EXPECT_EQ(page->pickAddressField->text(), "北京 北京市");
  EXPECT_TRUE(page->nextBtn->enabled());
  EXPECT_EQ(page->addressPickView->frame().y(), uikit::Screen::height());

  // Another province resets the city to its first; the wheels stay up.
  tapPanel(page);
  turn(0, 1);
  turn(1, 1);
  EXPECT_EQ(wheel.titleFor(1, 1), "深圳");
  EXPECT_EQ(wheel.selectedRow(1), 1);
  // Going one province back and forward again must reset the city to row 0, although row 1 was
  // chosen a moment ago. A kept row could point past the end of a shorter city list.
  turn(0, -1);
  turn(0, 1);
  EXPECT_EQ(wheel.selectedRow(1), 0);
  EXPECT_DOUBLE_EQ(page->addressPickView->frame().y(), page->view()->bounds().height() - ZQRAddressPickView::kHeight);
  done(page);
  EXPECT_EQ(page->pickAddressField->text(), "广东 广州");

  // A province without cities empties the field; a tap on its row turns to it.
  tapPanel(page);
  ASSERT_TRUE(ScreenDriver::tap("台湾")) << ScreenDriver::dump();
  // An empty second column means there is no pair to join, so done clears the field and the button
  // goes off again.
  EXPECT_EQ(wheel.numberOfRows(1), 0);
  done(page);
  EXPECT_EQ(page->pickAddressField->text(), "");
  EXPECT_FALSE(page->nextBtn->enabled());

  tapPanel(page);
  // From the last province one row back is 广东, whose first city is selected; one row further is
  // 深圳.
  turn(0, -1);
  turn(1, 1);
  done(page);
  tap(page->nextBtn);
  finish();
  EXPECT_EQ(page->param->registerRegion, "广东 深圳");
  auto reason = topAs<ZQRChangeReasonVc>();
  ASSERT_TRUE(reason);
  // The reason page receives the same parameter object, so the region stored above travels on with
  // it.
  EXPECT_EQ(reason->param, page->param);
}

// Each province and city is tapped where it shows, two and three rows from
// the band too, on either screen and with the tab bar shown or not; "完成"
// writes the pair into the field and "下一步" into the change's parameters.
TEST_F(RegionPageTest, EveryRowIsTappedWhereItShowsAndDoneWritesIt) {
  // Provinces with 1, 1, 4 and 3 cities give columns of different lengths, so the second wheel has
  // to reload as the first one moves.
  answer(kRegionMap, ok({{"provinces",
                          {{{"name", "北京"}, {"citys", {{{"name", "北京市"}}}}},
                           {{"name", "上海"}, {"citys", {{{"name", "上海市"}}}}},
                           {{"name", "广东"}, {"citys", {{{"name", "广州"}}, {{"name", "深圳"}}, {{"name", "珠海"}}, {{"name", "佛山"}}}}},
                           {{"name", "浙江"}, {"citys", {{{"name", "杭州"}}, {{"name", "宁波"}}, {{"name", "温州"}}}}}}}}));
  // Neighbouring entries set the distance to travel. From 北京 to 浙江 is three rows, from there to 上海
  // two, and 佛山 lies three rows below its province's first city.
  const std::pair<const char*, const char*> rows[] = {
      {"北京", "北京市"}, {"浙江", "温州"}, {"上海", "上海市"}, {"广东", "佛山"}, {"广东", "深圳"},
      {"广东", "珠海"},   {"广东", "广州"}, {"浙江", "宁波"},   {"浙江", "杭州"}, {"北京", "北京市"},
  };
  for (auto size : {platform::Device::ScreenSize::Medium375x667, platform::Device::ScreenSize::Small320x568}) {
    for (bool hidesTabBar : {true, false}) {
      useScreen(size);
      SCOPED_TRACE(std::to_string(uikit::Screen::height()) + (hidesTabBar ? " without" : " with") + " the tab bar");
      navs[0]->popToRoot(false);
      finish();
      auto page = open(hidesTabBar);
      for (const auto& [province, city] : rows) {
        SCOPED_TRACE(std::string(province) + " " + city);
        tapPanel(page);
        // The province has to settle before the city is tapped, because the city column shows only
        // the cities of the selected province.
        ASSERT_TRUE(ScreenDriver::tap(province)) << ScreenDriver::dump();
        finish();
        ASSERT_TRUE(ScreenDriver::tap(city)) << ScreenDriver::dump();
        finish();
        done(page);
        EXPECT_EQ(page->pickAddressField->text(), std::string(province) + " " + city);
        tap(page->nextBtn);
        finish();
        EXPECT_EQ(page->param->registerRegion, std::string(province) + " " + city);
        ASSERT_TRUE(ScreenDriver::back());
        finish();
        // Back must lead to the very same page, whose wheels still stand on the last pair; the
        // next entry starts from there.
        ASSERT_EQ(top(), page);
      }
    }
  }
}

// Checks the row views themselves as well as the titles, since the text on screen comes from those
// views.
TEST_F(RegionPageTest, TheWheelsHaveNarrowColumnsOfSixteenPointRows) {
  auto page = open();
  tapPanel(page);
  auto& wheel = *page->addressPickView->cityPickView;
  ASSERT_EQ(wheel.numberOfComponents(), 2);
  for (int column = 0; column < 2; ++column) {
    SCOPED_TRACE(column);
    EXPECT_EQ(wheel.widthForComponent(column), 100);
    EXPECT_EQ(wheel.rowHeight(column), 35);
    // Row first, then column, as with titleFor; turnWheel takes the column first.
    auto row = std::dynamic_pointer_cast<uikit::Label>(wheel.viewFor(0, column));
    ASSERT_TRUE(row);
    EXPECT_EQ(row->font.size, 16);
    EXPECT_EQ(row->frame().width(), 100);
    EXPECT_EQ(row->text(), wheel.titleFor(0, column));
  }
  // The rows' own labels are what the wheels show.
  const std::string shown = ScreenDriver::dump();
  // The second column lists the cities of the selected province only, so with 北京 selected it has a
  // single row.
  EXPECT_NE(shown.find("selected=[\"北京\",\"北京市\"] rows=[[\"北京\"(selected),\"广东\",\"台湾\"],[\"北京市\"(selected)]]"),
            std::string::npos)
      << shown;
  ASSERT_TRUE(ScreenDriver::turnWheel(page->addressPickView->cityPickView, 0, 1)) << ScreenDriver::dump();
  // After the turn to the second province, row 1 of the city column is its second city.
  EXPECT_EQ(std::dynamic_pointer_cast<uikit::Label>(wheel.viewFor(1, 1))->text(), "深圳");
}

// Tells two kinds of missing data apart: no provinces at all, and a province and city that exist
// but have no names.
TEST_F(RegionPageTest, AnEmptyMapOrNamelessEntriesLeaveNothingToChoose) {
  answer(kRegionMap, ok({{"provinces", nlohmann::json::array()}}));
  auto page = open();
  tapPanel(page);
  done(page);
  EXPECT_EQ(page->pickAddressField->text(), "");
  EXPECT_FALSE(page->nextBtn->enabled());

  // Without this, a map kept from before could be used in place of the second reply.
  platform::UserDefaults::standard().removeObjectForKey(ZQRBankCardNet::kRegionCacheKey);
  answer(kRegionMap, ok({{"provinces", {{{"citys", {nlohmann::json::object()}}}}}}));
  auto nameless = open();
  EXPECT_EQ(nameless->addressPickView->cityPickView->titleFor(0, 0), "");
  tapPanel(nameless);
  done(nameless);
  // Two empty names are still joined by the separator, which leaves a single space, whereas the
  // empty map above leaves an empty field.
  EXPECT_EQ(nameless->pickAddressField->text(), " ");
}

// With a cached map the wheel is filled as the view loads, before the page is in a window, and no
// further request is made.
TEST_F(RegionPageTest, ACachedMapFillsTheWheelBeforeThePageAppears) {
  // Called only to fill the cache, so no completion is passed.
  ZQRBankCardNet::fetchAdministrativeRegionWithComplate(nullptr);
  finish();
  const size_t before = requestsTo(kRegionMap).size();
  auto page = std::make_shared<ZQRCommitChangeCardMessageVC>();
  page->param = std::make_shared<ChangeCardParamModel>();
  // Asking for the view makes the page load it without being pushed.
  page->view();
  EXPECT_FALSE(page->view()->window());
  EXPECT_EQ(page->addressPickView->cityPickView->numberOfRows(0), 3);
  navs[0]->push(page, false);
  finish();
  EXPECT_EQ(requestsTo(kRegionMap).size(), before);
}

// After a failure the wheel is empty, and the panel tap both opens the picker and asks again. The
// new map must reach the wheel that is already showing.
TEST_F(RegionPageTest, AFailedMapIsShownAndAskedForAgainOnAPanelTap) {
  answer(kRegionMap, failure("地区暂不可用"));
  auto page = open();
  EXPECT_EQ(alerts(), std::vector<std::string>{"地区暂不可用"});
  EXPECT_EQ(page->addressPickView->cityPickView->numberOfRows(0), 0);
  answer(kRegionMap, ok({{"provinces", {{{"name", "北京"}, {"citys", {{{"name", "北京市"}}}}}}}}));
  tapPanel(page);
  // One request from opening the page and one from the tap.
  EXPECT_EQ(requestsTo(kRegionMap).size(), 2u);
  EXPECT_EQ(page->addressPickView->cityPickView->numberOfRows(0), 1);
  done(page);
  EXPECT_EQ(page->pickAddressField->text(), "北京 北京市");
}

}  // namespace
}  // namespace qf::cards
