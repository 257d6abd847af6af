/*
 * Checks how a home page view turns a list of banner items into groups of one, two or three tiles,
 * and how these are framed, tagged, filled with pictures and tapped. The fixture's tiles method
 * builds and shows a view, and groups reads back its direct subviews for comparison with a fixed
 * table. Item i is found on screen by tag 100 + i, and a tap on it reports i.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "features/home/ZQRHomePageActivitiesView.h"
#include "features/home/ZQROneActivityView.h"
#include "features/home/ZQThreeActivityView.h"
#include "features/home/ZQTowActivityView.h"
#include "platform/ui/driver/ScreenDriver.h"
#include "tests/features/home/HomeBlocksFixture.h"

namespace qf::home::test {
namespace {

using uikit::Rect;
using uikit::driver::ScreenDriver;

// Each link carries the item's position, so items(3) gives 0.png, 1.png and 2.png, and a picture
// request can be traced to its item.
std::vector<ZQRBannerItemModel> items(size_t count) {
  std::vector<ZQRBannerItemModel> out(count);
  for (size_t i = 0; i < count; ++i) out[i].pic = "https://img/" + std::to_string(i) + ".png";
  return out;
}

struct Group {
  std::string className;
  Rect frame;
};

class ActivityTilesTest : public HomeBlocksFixture {
 protected:
  std::shared_ptr<ZQRHomePageActivitiesView> tiles(size_t count, double height = 80) {
    auto view = ZQRHomePageActivitiesView::initWithFrame(Rect{0, 100, 375, height}, items(count));
    show(view);
    return view;
  }
  static std::vector<Group> groups(const ZQRHomePageActivitiesView& view) {
    std::vector<Group> out;
    for (const auto& g : view.subviews()) out.push_back({g->className(), g->frame()});
    return out;
  }
};

TEST_F(ActivityTilesTest, EachCountGetsItsGroupsAndFrames) {
  struct Row {
    size_t count;
    std::vector<Group> groups;
  };
  // At height 80, one to three items fill a single group of 80. From four on, the three-tile group
  // takes 2 × 80 = 160, a gap of 1 follows, and the remaining items start at 161. Seven items look
  // like five because the count is capped at 5.
  const std::vector<Row> rows{
      {0, {}},
      {1, {{"ZQROneActivityView", {0, 0, 375, 80}}}},
      {2, {{"ZQTowActivityView", {0, 0, 375, 80}}}},
      {3, {{"ZQThreeActivityView", {0, 0, 375, 80}}}},
      {4, {{"ZQThreeActivityView", {0, 0, 375, 160}}, {"ZQROneActivityView", {0, 161, 375, 80}}}},
      {5, {{"ZQThreeActivityView", {0, 0, 375, 160}}, {"ZQTowActivityView", {0, 161, 375, 80}}}},
      {7, {{"ZQThreeActivityView", {0, 0, 375, 160}}, {"ZQTowActivityView", {0, 161, 375, 80}}}},
  };
  for (const auto& row : rows) {
    auto view = tiles(row.count);
    auto got = groups(*view);
    ASSERT_EQ(got.size(), row.groups.size()) << row.count;
    for (size_t i = 0; i < got.size(); ++i) {
      EXPECT_EQ(got[i].className, row.groups[i].className) << row.count;
      EXPECT_EQ(got[i].frame, row.groups[i].frame) << row.count << " group " << i;
    }
    EXPECT_EQ(view->numberOfActivities, std::min<size_t>(row.count, 5));
    EXPECT_EQ(view->viewArray().size(), got.size());
    // Tags repeat from one view to the next, so the old view leaves the screen before the next
    // round.
    view->removeFromSuperview();
  }
}

TEST_F(ActivityTilesTest, ThreeItemsSplitTheUnitHeightAndEveryTileLoadsItsPictureByTag) {
  auto view = tiles(3, 161);
  auto group = std::dynamic_pointer_cast<ZQThreeActivityView>(view->subviews().at(0));
  ASSERT_TRUE(group);
  // A gap of 1 separates the tiles both ways: 187 + 1 + 187 = 375 across and 80 + 1 + 80 = 161
  // down.
  EXPECT_EQ(group->firstActivityView->frame(), Rect(0, 0, 187, 161));
  EXPECT_EQ(group->secondActivityView->frame(), Rect(188, 0, 187, 80));
  EXPECT_EQ(group->thirdActivityView->frame(), Rect(188, 81, 187, 80));
  for (int64_t tag = 100; tag < 103; ++tag) EXPECT_EQ(ScreenDriver::findByTag(tag).size(), 1u) << tag;
  ASSERT_EQ(images->requests().size(), 3u);
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(images->requests()[i].url, "https://img/" + std::to_string(i) + ".png");
    EXPECT_FALSE(images->requests()[i].hadPlaceholder);
  }
}

TEST_F(ActivityTilesTest, ATapReportsTheItemIndexAndWithoutACallbackDoesNothing) {
  auto view = tiles(7, 242);
  std::vector<int64_t> tapped;
  // No callback is set yet. The tap must still land, and it leaves no trace: tapped later holds
  // only 4 and 0.
  ASSERT_TRUE(ScreenDriver::tapView(ScreenDriver::findByTag(104).at(0)));
  view->activitiesActionBlock = [&](int64_t index) { tapped.push_back(index); };
  ASSERT_TRUE(ScreenDriver::tapView(ScreenDriver::findByTag(104).at(0)));
  ASSERT_TRUE(ScreenDriver::tapView(ScreenDriver::findByTag(100).at(0)));
  EXPECT_EQ(tapped, (std::vector<int64_t>{4, 0}));
  // Seven items were given, but the sixth gets no tile.
  EXPECT_TRUE(ScreenDriver::findByTag(105).empty());
}

TEST_F(ActivityTilesTest, AReloadReplacesTheGroupsAndAnEmptyListLeavesNothing) {
  auto view = tiles(5);
  view->reloadDataWith(items(1), 80);
  ASSERT_EQ(view->subviews().size(), 1u);
  EXPECT_EQ(view->subviews()[0]->className(), "ZQROneActivityView");
  // The reload keeps the view's origin at y 100; only its content and height follow the new list.
  EXPECT_EQ(view->frame(), Rect(0, 100, 375, 80));
  EXPECT_TRUE(ScreenDriver::findByTag(104).empty());
  view->reloadDataWith({}, 80);
  EXPECT_TRUE(view->subviews().empty());
  EXPECT_TRUE(view->viewArray().empty());
  // No picture link: nothing is asked of the loader.
  const size_t asked = images->requests().size();
  view->reloadDataWith(std::vector<ZQRBannerItemModel>(2), 80);
  EXPECT_EQ(images->requests().size(), asked);
  // A tile without a picture is still built and can be found by its tag.
  EXPECT_EQ(ScreenDriver::findByTag(101).size(), 1u);
}

}  // namespace
}  // namespace qf::home::test
