/*
 * Covers choosing a coupon for a purchase: the coupon page's two lists, the mark on the earlier
 * choice, what the buy page receives on closing, the empty and error states, and the looks of one
 * coupon cell. The page tests run over a real buy page with an amount typed and open the coupon
 * page by a tap on its coupon row. The list comes from the scripted reply member, read when the
 * request arrives, so a test must set it before the coupon page opens or retries. The cell test
 * stands apart and needs no session.
 */
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "features/buy/ZQRCouponInfoTableViewCell.h"
#include "features/buy/ZQRCouponSelectHeaderView.h"
#include "features/buy/ZQRCouponSelectViewController.h"
#include "network/ZQRNetworkStatePresenter.h"
#include "platform/ui/ViewAnimation.h"
#include "platform/ui/driver/ScreenDriver.h"
#include "tests/features/buy/BuyPagesFixture.h"
#include "ui/ZQRNoRecordView.h"

namespace qf::buy {
namespace {

using namespace test;
using uikit::IndexPath;
using uikit::driver::ScreenDriver;

// Without a value the status key is left out of the JSON altogether, which differs from status 0;
// the first test expects both to land among the usable coupons.
json coupon(const std::string& id, std::optional<int64_t> status) {
  json c = {{"promotionId", id}, {"name", "满减券"}, {"prefValue", "5"}, {"unit", "元"}, {"remark", "满1000可用"},
            {"endTime", "2017-06-30"}, {"addMoney", 150}};
  if (status) c["status"] = *status;
  return c;
}

// The buy page with one promotion and 1000 yuan typed, and the coupon page
// opened from its coupon row.
class CouponSelectPageTest : public BuyPagesFixture {
 protected:
  void SetUp() override {
    BuyPagesFixture::SetUp();
    json p = product();
    p["promotions"] = {{{"promotionId", "K1"}, {"js", "function check(a){return true}"}}};
    // stepOne has to carry the promotion before open(), which pushes the page and waits for that
    // reply.
    stepOne = ok(p);
    coupons = ok({{"dataList", {coupon("K1", 0), coupon("K2", std::nullopt), coupon("K3", 1)}}});
    open();
    ASSERT_TRUE(setAmount("1000"));
  }
  // Opens the coupon page; `arrive` lets the list come.
  std::shared_ptr<ZQRCouponSelectViewController> openCoupons(bool arrive = true) {
    // EXPECT is used since ASSERT cannot stand in a function that returns a value. The result is
    // null when another kind of page is on top, so callers assert it before use.
    EXPECT_TRUE(ScreenDriver::tapView(page->selectPromotionBtn)) << ScreenDriver::dump();
    runUntilIdle();
    if (arrive) {
      settle();
      advance(1);
      settle();
    }
    return std::dynamic_pointer_cast<ZQRCouponSelectViewController>(nav->topViewController());
  }
  // Sets the choice on the buy page directly, without the coupon page. The id may be one that the
  // list reports as unusable, such as K3.
  void chooseOnBuyPage(const std::string& id) {
    ZQRPromotionModel chosen;
    chosen.promotionId = id;
    chosen.prefValue = "5";
    chosen.unit = "元";
    chosen.name = "满减券";
    page->popViewControllerWithSelectedCoupon(chosen);
  }
  void back(ZQRCouponSelectViewController& coupons) {
    ASSERT_TRUE(ScreenDriver::back().ok);
    settle();
    advance(1);
  }
};

TEST_F(CouponSelectPageTest, ListsUsableAndUnusableCouponsForTheAmount) {
  auto coupons = openCoupons();
  ASSERT_TRUE(coupons);
  EXPECT_EQ(coupons->titleLabel()->text(), "选择优惠券");
  ASSERT_EQ(requestsTo("/promotion/coupon/benefitlist/"), 1u);
  ASSERT_TRUE(coupons->listPageModel());
  // K1 has status 0 and K2 has none, so two rows are usable; K3 with status 1 is the one unusable
  // row.
  EXPECT_EQ(coupons->avaliableTableView->numberOfRows(0), 2);
  EXPECT_EQ(coupons->historyTableView->numberOfRows(0), 1);
  EXPECT_FALSE(coupons->avaliableEmptyView);
  EXPECT_FALSE(coupons->selectedIndexPath());
  EXPECT_EQ(coupons->headerView->buttons()[0]->currentTitle(), "可用优惠券");
  EXPECT_EQ(coupons->headerView->buttons()[1]->currentTitle(), "不可用优惠券");
  EXPECT_EQ(coupons->avaliableTableView->rowHeight, 120);
}

TEST_F(CouponSelectPageTest, TheEarlierChoiceIsMarkedOnlyWhileStillUsable) {
  chooseOnBuyPage("K2");
  auto coupons = openCoupons();
  ASSERT_TRUE(coupons);
  EXPECT_EQ(coupons->historyPromotionID(), "K2");
  ASSERT_TRUE(coupons->selectedIndexPath());
  // K2 is the second of the usable rows, so its row index is 1.
  EXPECT_EQ(coupons->selectedIndexPath()->row, 1);
  auto cell = std::dynamic_pointer_cast<ZQRCouponInfoTableViewCell>(coupons->avaliableTableView->cellForRow({0, 1}));
  ASSERT_TRUE(cell);
  EXPECT_FALSE(cell->checkImageView->hidden);
  back(*coupons);
  EXPECT_EQ(nav->topViewController(), page);
  ASSERT_TRUE(page->selectedPromotion());
  EXPECT_EQ(page->selectedPromotion()->promotionId, "K2");
  EXPECT_EQ(page->promotionAvaliableCountLabel->text(), "5元 满减券");

  // No longer usable: nothing is marked and the page hands none back.
  chooseOnBuyPage("K3");
  coupons = openCoupons();
  ASSERT_TRUE(coupons);
  EXPECT_FALSE(coupons->selectedIndexPath());
  // Going back hands over what is marked, here nothing, so the buy page loses K3 as well.
  back(*coupons);
  EXPECT_FALSE(page->selectedPromotion());
  EXPECT_EQ(page->promotionAvaliableCountLabel->text(), "不使用优惠券");
}

TEST_F(CouponSelectPageTest, TapsMarkUnmarkOrChoose) {
  chooseOnBuyPage("K1");
  auto coupons = openCoupons();
  ASSERT_TRUE(coupons);
  ASSERT_EQ(coupons->selectedIndexPath(), (IndexPath{0, 0}));

  coupons->historyTableView->userSelectRow({0, 0});
  EXPECT_EQ(coupons->selectedIndexPath(), (IndexPath{0, 0})) << "an unusable coupon changes nothing";
  EXPECT_EQ(nav->topViewController(), coupons);

  // Unmarking keeps the page open, while marking another row closes it, so the order of these taps
  // matters: after row 1 the coupon page is gone.
  coupons->avaliableTableView->userSelectRow({0, 0});
  EXPECT_FALSE(coupons->selectedIndexPath()) << "the marked row unmarks";
  EXPECT_EQ(nav->topViewController(), coupons);

  coupons->avaliableTableView->userSelectRow({0, 1});
  settle();
  advance(1);
  EXPECT_EQ(nav->topViewController(), page) << "another row marks and closes";
  ASSERT_TRUE(page->selectedPromotion());
  EXPECT_EQ(page->selectedPromotion()->promotionId, "K2");
  EXPECT_EQ(page->incomeColor(), uikit::Color::rgb(255, 59, 48));
}

TEST_F(CouponSelectPageTest, ClosingBeforeTheListArrivedHandsNoneBack) {
  chooseOnBuyPage("K1");
  // Must come before the tap that sends the list request. The reply is let go after the back step,
  // and even then the buy page has to stay without a choice.
  backend().hold();  // the list stays at the server until the page closed
  auto coupons = openCoupons(false);
  ASSERT_TRUE(coupons);
  ASSERT_TRUE(ScreenDriver::back().ok);
  backend().release();
  settle();
  advance(1);
  EXPECT_EQ(nav->topViewController(), page);
  EXPECT_FALSE(page->selectedPromotion()) << "the buy page drops its choice";
  EXPECT_EQ(page->promotionAvaliableCountLabel->text(), "不使用优惠券");
}

TEST_F(CouponSelectPageTest, EmptyListsShowTheirOwnHints) {
  coupons = ok({{"dataList", json::array()}});
  auto page2 = openCoupons();
  ASSERT_TRUE(page2);
  ASSERT_TRUE(page2->avaliableEmptyView);
  ASSERT_TRUE(page2->historyEmptyView);
  // Finds the hint by its tag and gives an empty string if the view has no such label, so the
  // comparison fails instead of crashing.
  auto hint = [](const std::shared_ptr<ui::ZQRNoRecordView>& v) {
    auto label = std::dynamic_pointer_cast<uikit::Label>(v->viewWithTag(ui::ZQRNoRecordView::kHintTag));
    return label ? label->text() : std::string();
  };
  EXPECT_EQ(hint(page2->avaliableEmptyView), "暂无可用优惠券");
  EXPECT_EQ(hint(page2->historyEmptyView), "暂无不可用优惠券");
  EXPECT_EQ(page2->avaliableEmptyView->backgroundColor, uikit::Color::rgb(243, 244, 248));
}

TEST_F(CouponSelectPageTest, AListThatIsNoListShowsTheErrorViewAndRetries) {
  // The reply itself reports success, but its dataList holds the numbers 1 and 2 instead of coupon
  // objects, so no list model is made.
  coupons = ok({{"dataList", {1, 2}}});
  auto page2 = openCoupons();
  ASSERT_TRUE(page2);
  EXPECT_FALSE(page2->listPageModel());
  auto errors = ScreenDriver::findByTag(network::ZQRNetworkStatePresenter::kErrorViewTag);
  ASSERT_FALSE(errors.empty());
  // The good reply is set before the tap, since the retry reads it; the count of 2 below is the
  // first request plus this one.
  coupons = ok({{"dataList", {coupon("K1", 0)}}});
  ScreenDriver::tapView(errors.front());
  settle();
  advance(1);
  settle();
  EXPECT_EQ(requestsTo("/promotion/coupon/benefitlist/"), 2u);
  ASSERT_TRUE(page2->listPageModel());
  EXPECT_EQ(page2->avaliableTableView->numberOfRows(0), 1);
}

TEST_F(CouponSelectPageTest, TitlesAndSwipesMoveTogether) {
  auto coupons = openCoupons();
  ASSERT_TRUE(coupons);
  auto header = coupons->headerView;
  const double width = coupons->mainScrollView->bounds().width();
  uikit::ViewAnimation::clearRecords();
  header->buttons()[1]->sendActions(uikit::TouchUpInside);
  EXPECT_EQ(header->selectedIndex(), 1);
  EXPECT_TRUE(header->buttons()[1]->selected());
  EXPECT_FALSE(header->buttons()[0]->selected());
  EXPECT_EQ(header->slider()->frame().x(), header->buttons()[1]->frame().x());
  ASSERT_FALSE(uikit::ViewAnimation::records().empty());
  EXPECT_EQ(uikit::ViewAnimation::records().back().duration, 0.2);
  EXPECT_EQ(coupons->mainScrollView->contentOffset().x, width);

  // Tapping the selected title again does nothing.
  uikit::ViewAnimation::clearRecords();
  header->buttons()[1]->sendActions(uikit::TouchUpInside);
  EXPECT_TRUE(uikit::ViewAnimation::records().empty());

  // A swipe back updates the header without scrolling through the block.
  coupons->mainScrollView->setContentOffset({0, 0});
  // Setting the offset in code stands for the finger's movement, and this call for the end of the
  // swipe.
  coupons->pageDidEnd();
  EXPECT_EQ(header->selectedIndex(), 0);
  EXPECT_EQ(header->slider()->frame().x(), 0);
  // The tap scrolls again because the swipe put the index back to 0; had it stayed 1, the tap
  // would count as a repeat and the offset would remain 0.
  header->buttons()[1]->sendActions(uikit::TouchUpInside);
  EXPECT_EQ(coupons->mainScrollView->contentOffset().x, width);
}

TEST(CouponInfoCellTest, LooksFollowTheStatus) {
  struct Case {
    int64_t status;
    std::string background;
    uikit::Color value;
    bool check;
  } cases[] = {
      {1, "image_coupon_disable_bg", uikit::Color::rgb(194, 194, 194), false},
      {0, "image_coupon_bg", uikit::Color::rgb(254, 78, 78), false},
      {2, "image_coupon_bg", uikit::Color::rgb(254, 78, 78), true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.status);
    auto cell = ZQRCouponInfoTableViewCell::initWithStyle(uikit::TableViewCell::Style::Default, "cellIdentifier");
    ZQRPromotionModel model;
    model.name = "满减券";
    model.remark = "满1000可用";
    model.endTime = "2017-06-30";
    model.prefValue = "5";
    model.unit = "元";
    // Status 2 stands for a usable coupon that is marked. The model keeps 0 for it, and the 2 goes
    // in through the update call, which sets the look.
    model.status = c.status == 2 ? 0 : c.status;
    cell->loadCouponInfo(model);
    cell->updateCellUIWithCouponStatus(c.status);
    EXPECT_EQ(cell->backgroundImageName, c.background);
    EXPECT_EQ(cell->valueLabel->textColor, c.value);
    EXPECT_EQ(cell->checkImageView->hidden, !c.check);
    EXPECT_EQ(cell->dateLabel->text(), "有效期至2017-06-30");
    EXPECT_EQ(cell->typeLabel->text(), "满减券");
    EXPECT_EQ(cell->valueLabel->attributedText()->string(), "5元");
  }
}

}  // namespace
}  // namespace qf::buy
