/*
 * Checks how the grid of function entries lays out, tags and reports its cells, and how one cell
 * places its icon and title. The fixture puts one 375 wide grid on the page, and the tests reload
 * it from a parsed model or from default items, then find cells and separator lines among its
 * subviews by class name. Tags start at 100 and follow the order of the cells, and the tap
 * callback receives them. The last test builds cells directly, without the grid.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "features/home/ZQRHomePageFuncEntryCellView.h"
#include "features/home/ZQRHomePageFuncEntryContainerView.h"
#include "platform/ui/Image.h"
#include "platform/ui/driver/ScreenDriver.h"
#include "tests/features/home/HomeBlocksFixture.h"

namespace qf::home::test {
namespace {

using nlohmann::json;
using uikit::Rect;
using uikit::driver::ScreenDriver;

ZQRHomePageMainFunctionsModel funcs(const json& data) {
  ZQRHomePageMainFunctionsModel model;
  EXPECT_TRUE(model.initWithDictionary(data)) << data;
  return model;
}

// Titles are numbered from 0. The picture is a bundle name and not a web address.
json entries(size_t count) {
  json list = json::array();
  for (size_t i = 0; i < count; ++i) list.push_back({{"title", "入口" + std::to_string(i)}, {"pic", "home_current"}});
  return list;
}

class FuncEntryGridTest : public HomeBlocksFixture {
 protected:
  // The base goes first because show() needs its page. The grid starts with two blank items, so
  // the first reload already has something to replace.
  void SetUp() override {
    HomeBlocksFixture::SetUp();
    grid = ZQRHomePageFuncEntryContainerView::initWithFrame(Rect{0, 60, 375, 79},
                                                               std::vector<ZQRBannerItemModel>(2));
    show(grid);
  }
  void TearDown() override {
    grid.reset();
    uikit::Image::clearRegistered();
    HomeBlocksFixture::TearDown();
  }
  // Keeps the subview order, which the tests rely on when they match the cell at position k with
  // tag 100 + k.
  std::vector<std::shared_ptr<uikit::View>> cells() const {
    std::vector<std::shared_ptr<uikit::View>> out;
    for (const auto& v : grid->subviews()) {
      if (v->className() == "ZQRHomePageFuncEntryCellView") out.push_back(v);
    }
    return out;
  }
  std::vector<Rect> separators() const {
    std::vector<Rect> out;
    for (const auto& v : grid->subviews()) {
      // A plain View in the grid is taken to be a separator, so adding another plain subview would
      // break the colour check and the expected lists.
      if (v->className() == "View") {
        EXPECT_EQ(v->backgroundColor, uikit::Color::rgb(226, 226, 226));
        out.push_back(v->frame());
      }
    }
    return out;
  }

  std::shared_ptr<ZQRHomePageFuncEntryContainerView> grid;
};

TEST_F(FuncEntryGridTest, RowsColumnsAndSeparatorsFollowTheEntriesAndTheCountPerRow) {
  struct Row {
    std::string name;
    json data;
    size_t shown, rows;
    double width;
    std::vector<Rect> separators;
  };
  // With the largest int64, rounding rows up by adding the count per row to the number of entries
  // would overflow.
  constexpr int64_t kHuge = 9223372036854775807LL;
  // With 7 entries by 4 the width is 375 / 4 = 93.75, in two rows parted by a line at y = 79 that
  // is inset 15 on both sides (375 - 30 = 345). Fewer entries than columns share the full width:
  // 375 / 2 = 187.5. A negative count puts the 5 entries in one row of 375 / 5 = 75.
  const std::vector<Row> rows{
      {"7 by 4", {{"perNumber", 4}, {"funcList", entries(7)}}, 7, 2, 93.75, {{15, 79, 345, 0.5}}},
      {"2 by 4", {{"perNumber", 4}, {"funcList", entries(2)}}, 2, 1, 187.5, {}},
      {"0 per row", {{"perNumber", 0}, {"funcList", entries(3)}}, 0, 1, 0, {{15, 79, 345, 0.5}}},
      {"no count", {{"funcList", entries(3)}}, 0, 1, 0, {{15, 79, 345, 0.5}}},
      {"negative", {{"perNumber", -1}, {"funcList", entries(5)}}, 5, 1, 75, {}},
      {"largest", {{"perNumber", kHuge}, {"funcList", entries(5)}}, 5, 1, 75, {}},
      {"no entries", {{"perNumber", 4}}, 0, 0, 0, {}},
  };
  for (const auto& row : rows) {
    // The same grid serves each case, so cells or lines left over from the case before would fail
    // the counts.
    grid->reloadWithFuncs(funcs(row.data));
    ScreenDriver::dump();
    auto shown = cells();
    EXPECT_EQ(shown.size(), row.shown) << row.name;
    EXPECT_EQ(grid->numberOfRows, row.rows) << row.name;
    EXPECT_EQ(separators(), row.separators) << row.name;
    for (size_t k = 0; k < shown.size(); ++k) {
      EXPECT_EQ(shown[k]->tag, static_cast<int64_t>(100 + k)) << row.name;
      EXPECT_DOUBLE_EQ(shown[k]->frame().width(), row.width) << row.name;
      EXPECT_EQ(ScreenDriver::findByTag(100 + static_cast<int64_t>(k)).size(), 1u) << row.name;
    }
  }
  EXPECT_EQ(grid->rowHeight, 79);
  // The frame stays one row high even though some cases had two rows. Growing the grid is not done
  // by the reload.
  EXPECT_EQ(grid->frame(), Rect(0, 60, 375, 79));
}

TEST_F(FuncEntryGridTest, ANullEntryKeepsTheTagsOfTheListThePageOpensFrom) {
  std::vector<int64_t> tapped;
  grid->funcEntryActionBlock = [&](int64_t tag) { tapped.push_back(tag); };
  // The null sits between two real entries. It takes neither a tag nor a column, so 乙 is 101 and
  // starts at 375 / 2 = 187.5.
  grid->reloadWithFuncs(funcs({{"perNumber", 4},
                               {"funcList", {{{"title", "甲"}}, nullptr, {{"title", "乙"}}}}}));
  ASSERT_TRUE(ScreenDriver::tap("乙"));
  ASSERT_TRUE(ScreenDriver::tap("甲"));
  EXPECT_EQ(tapped, (std::vector<int64_t>{101, 100}));
  EXPECT_DOUBLE_EQ(cells().at(1)->frame().x(), 187.5);
}

TEST_F(FuncEntryGridTest, DefaultsShowThreeToARowAndATapWithoutACallbackDoesNothing) {
  std::vector<ZQRBannerItemModel> defaults(5);
  for (size_t i = 0; i < defaults.size(); ++i) defaults[i].title = "默认" + std::to_string(i);
  // Five defaults are given but only the first three are shown, each 375 / 3 = 125 wide.
  grid->reloadWithDefaultFuncs(defaults);
  EXPECT_EQ(cells().size(), 3u);
  EXPECT_DOUBLE_EQ(cells().at(2)->frame().width(), 125);
  EXPECT_TRUE(ScreenDriver::findByText("默认3").empty());
  // No callback has been set on this grid, and the tap must still land.
  EXPECT_TRUE(ScreenDriver::tap("默认2"));
}

TEST_F(FuncEntryGridTest, IconsComeFromTheLoaderOrTheBundleAndSitCentredAboveTheTitle) {
  struct Row {
    std::string pic;
    bool loaded;
    std::string imageName;
  } rows[] = {{"https://x/i.png", true, ""}, {"home_current", false, "home_current"}, {"http://x", false, ""},
              {"", false, ""}};
  for (const auto& row : rows) {
    ZQRBannerItemModel item;
    item.pic = row.pic;
    item.title = "T";
    // Requests add up over the loop, so each case compares against the count taken just before its
    // cell is made.
    const size_t before = images->requests().size();
    auto cell = ZQRHomePageFuncEntryCellView::initWithFrame(Rect{0, 0, 93.75, 79}, item);
    EXPECT_EQ(images->requests().size(), before + (row.loaded ? 1 : 0)) << row.pic;
    if (row.loaded) {
      EXPECT_FALSE(images->requests().back().hadPlaceholder);
    }
    if (row.imageName.empty()) {
      EXPECT_FALSE(cell->iconImgView->image()) << row.pic;
    } else {
      EXPECT_EQ(cell->iconImgView->image(), uikit::Image::named(row.imageName)) << row.pic;
    }
    // The 53 point icon is centred at (93.75 - 53) / 2 = 20.375, and the title starts 1 point
    // below it at 54.
    EXPECT_EQ(cell->iconImgView->frame(), Rect(20.375, 0, 53, 53)) << row.pic;
    EXPECT_EQ(cell->titleLabel->frame(), Rect(0, 54, 93.75, 12)) << row.pic;
  }
  ZQRBannerItemModel narrowItem;
  auto narrow = ZQRHomePageFuncEntryCellView::initWithFrame(Rect{0, 0, 40, 79}, narrowItem);
  // A cell narrower than 53 shrinks the icon to its own width and keeps it square, and the title
  // moves up with it to 41.
  EXPECT_EQ(narrow->iconImgView->frame(), Rect(0, 0, 40, 40));
  EXPECT_EQ(narrow->titleLabel->frame(), Rect(0, 41, 40, 12));
}

}  // namespace
}  // namespace qf::home::test
