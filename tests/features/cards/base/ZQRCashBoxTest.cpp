/*
 * Drives the cash box as a user would see it: build it with a callback, configure the amount, show
 * it, let half a second pass, then look for its texts, frames and close icon on the screen.
 * Closing goes either through hiden() or through a tap on the icon, which reports an index to the
 * callback. The last case overlaps two boxes to check that their icons don't pile up.
 */
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "features/cards/base/ZQRCashBox.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/driver/ScreenDriver.h"
#include "tests/features/cards/base/CardViewsFixture.h"

namespace qf::cards::test {
namespace {

using uikit::Color;
using uikit::Rect;
using uikit::driver::ScreenDriver;

using CashBoxTest = CardViewsFixture;

// Fractions are cut, not rounded, so 19.99 shows as 19, and a negative amount shows as 0. Without
// a name the default title stays.
TEST_F(CashBoxTest, ShowsTheWholeAmountUnderTheNameOrTheDefaultTitle) {
  struct Case {
    double money;
    std::optional<std::string> name;
    std::string title, amount;
  };
  const Case cases[] = {
      {19, std::nullopt, "获得体验金", "19元"},
      {19.99, "新手体验金", "新手体验金", "19元"},
      {1888, std::nullopt, "获得体验金", "1888元"},
      {-5, std::nullopt, "获得体验金", "0元"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.money);
    auto box = ZQRCashBox::initWithAction(nullptr);
    EXPECT_EQ(box->titleLabel->text(), "获得体验金") << "until configured";
    box->configMoney(c.money, c.name);
    box->show();
    advance(0.5);
    for (const auto& text : {c.title, c.amount, std::string("已存入我的-优惠券")}) {
      EXPECT_EQ(ScreenDriver::findByText(text).size(), 1u) << text;
    }
    // The box must be gone before the next round, since the note text is the same in each case and
    // findByText expects exactly one match.
    box->hiden();
    advance(0.5);
  }
}

TEST_F(CashBoxTest, TheBoxStopsAQuarterDownWithItsPictureAndCloseIcon) {
  auto box = ZQRCashBox::initWithAction(nullptr);
  box->configMoney(19, std::nullopt);
  box->show();
  advance(0.5);
  // The box is centred across a width of 375, (375 - 260) / 2 = 57.5, but its top sits at a
  // quarter of the height, 166.75.
  EXPECT_EQ(box->frame(), (Rect{57.5, 667.0 / 4, 260, 240}));
  EXPECT_EQ(box->layer()->cornerRadius, 5);
  EXPECT_EQ(box->titleLabel->frame(), (Rect{0, 20, 260, 30}));
  EXPECT_EQ(box->titleLabel->textColor, Color::rgb(254, 78, 78));
  EXPECT_EQ(box->moneyLabel->frame(), (Rect{0, 50, 260, 36}));
  EXPECT_EQ(box->moneyLabel->font, uikit::Font::system(30));
  EXPECT_EQ(box->picture->frame(), (Rect{35, 86, 190, 129.5}));
  ASSERT_TRUE(box->picture->image());
  EXPECT_EQ(box->picture->image()->name(), "cash");
  EXPECT_EQ(box->noteLabel->frame(), (Rect{0, 220.5, 260, 18}));
  EXPECT_EQ(box->noteLabel->textColor, Color::rgb(153, 153, 153));
  auto icons = ScreenDriver::findByTag(ZQRCashBox::kCloseIconTag);
  ASSERT_EQ(icons.size(), 1u);
  EXPECT_EQ(icons.front()->superview(), box->vision());
  // The icon belongs to the dim layer and not to the box, so its frame is in that layer's
  // coordinates: 260 below the box's top is 20 below its bottom edge.
  EXPECT_EQ(icons.front()->frame(), (Rect{174.5, 667.0 / 4 + 260, 26, 26}));
  EXPECT_EQ(std::dynamic_pointer_cast<uikit::ImageView>(icons.front())->image()->name(), "icon-关闭");
  ASSERT_TRUE(ScreenDriver::tapView(icons.front()));
  advance(0.5);
  EXPECT_FALSE(box->vision()->superview());
}

TEST_F(CashBoxTest, BoxesInTurnKeepOneCloseIconPerDimLayerAndATapGivesThree) {
  std::vector<std::pair<char, int>> calls;
  auto first = ZQRCashBox::initWithAction([&](int index) { calls.emplace_back('a', index); });
  auto second = ZQRCashBox::initWithAction([&](int index) { calls.emplace_back('b', index); });
  first->show();
  advance(0.5);
  // There is no wait between these two calls, so the first box is shown again before any time has
  // passed for the second.
  second->show();
  first->show();
  advance(0.5);
  EXPECT_EQ(ScreenDriver::findByTag(ZQRCashBox::kCloseIconTag).size(), 1u);
  for (const auto& box : {first, second}) {
    size_t icons = 0;
    // Adds 1 for each subview with the icon's tag. A layer may have none, but repeated shows must
    // not give it two.
    for (const auto& view : box->vision()->subviews()) icons += view->tag == ZQRCashBox::kCloseIconTag;
    EXPECT_LE(icons, 1u);
  }
  auto icon = ScreenDriver::findByTag(ZQRCashBox::kCloseIconTag).front();
  ASSERT_TRUE(ScreenDriver::tapView(icon)) << ScreenDriver::dump();
  // Only the second box's callback runs, once and with index 3, although the first box was the
  // last one shown.
  EXPECT_EQ(calls, (std::vector<std::pair<char, int>>{{'b', 3}}));
  advance(0.5);
  EXPECT_TRUE(ScreenDriver::findByTag(ZQRCashBox::kCloseIconTag).empty());
  EXPECT_TRUE(ScreenDriver::findByText("获得体验金").empty());
}

}  // namespace
}  // namespace qf::cards::test
