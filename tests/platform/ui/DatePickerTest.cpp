/*
 * Checks the date picker's limits and events, and how a wheel picker takes sizes, views and titles
 * from its data source and delegate. Each picker is used on its own, without a window, and its
 * source is one local struct that plays both roles.
 */
#include <gtest/gtest.h>

#include "platform/runtime/RunLoop.h"
#include "platform/ui/DatePicker.h"
#include "platform/ui/Label.h"
#include "platform/ui/PickerView.h"
#include "tests/platform/ui/UiFixture.h"

namespace qf::uikit::test {
namespace {

class DatePickerTest : public UiFixture {};

TEST_F(DatePickerTest, StartsAtTheLoopsNowAndKeepsWithinItsLimits) {
  // Set before the picker is made, because the picker takes its first date from this clock.
  platform::RunLoop::main().setWallSeconds(1'000'000);
  auto picker = std::make_shared<DatePicker>();
  EXPECT_EQ(picker->date(), 1'000'000);
  int changes = 0;
  picker->addAction([&](Control&) { ++changes; }, ValueChanged);
  picker->setMaximumDate(500);
  EXPECT_EQ(picker->date(), 500) << "a new maximum pulls the date back";
  picker->setMinimumDate(100);
  picker->setDate(50);
  EXPECT_EQ(picker->date(), 100);
  // Limits and setDate() move the date without an event; only the user's choices below are
  // counted.
  EXPECT_EQ(changes, 0);
  picker->userSelectDate(300);
  // Past the maximum, so it becomes 500, and it still counts as a change from 300.
  picker->userSelectDate(9e9);
  EXPECT_EQ(picker->date(), 500);
  EXPECT_EQ(changes, 2);
  picker->setEnabled(false);
  picker->userSelectDate(200);
  EXPECT_EQ(picker->date(), 500);
}

TEST_F(DatePickerTest, PickerRowsHaveHeightsAndViews) {
  struct Source : PickerView::DataSource, PickerView::Delegate {
    int numberOfRows(PickerView&, int) override { return 2; }
    double rowHeight(PickerView&, int component) override { return 35; }
    std::shared_ptr<View> viewForRow(PickerView&, int row, int) override {
      return row == 1 ? std::make_shared<View>() : nullptr;
    }
  };
  auto source = std::make_shared<Source>();
  auto picker = std::make_shared<PickerView>();
  // Read before a delegate is set, so this is the default height.
  EXPECT_EQ(picker->rowHeight(0), PickerView::kDefaultRowHeight);
  picker->setDataSource(source);
  picker->setDelegate(source);
  picker->reloadAllComponents();
  EXPECT_EQ(picker->rowHeight(0), 35);
  EXPECT_FALSE(picker->viewFor(0, 0));
  EXPECT_TRUE(picker->viewFor(1, 0));
  EXPECT_FALSE(picker->viewFor(2, 0));
}

TEST_F(DatePickerTest, ColumnsShareTheWidthUnlessTheDelegateSetsItAndRowLabelsAreWhatTheRowShows) {
  struct Source : PickerView::DataSource, PickerView::Delegate {
    int numberOfComponents(PickerView&) override { return 2; }
    int numberOfRows(PickerView&, int) override { return 2; }
    std::string titleForRow(PickerView&, int row, int component) override {
      return "t" + std::to_string(component) + std::to_string(row);
    }
    double widthForComponent(PickerView& picker, int component) override {
      // Column 0 has its own width. Column 1 falls back to the base class, which gives an equal
      // share: 300 / 2 = 150, whatever column 0 takes.
      return component == 0 ? width : PickerView::Delegate::widthForComponent(picker, component);
    }
    std::shared_ptr<View> viewForRow(PickerView&, int row, int component) override {
      // Just the first row of the second column has a label; the other rows fall back to their
      // titles, which are "t", the column and the row.
      if (component != 1 || row != 0) return nullptr;
      auto label = std::make_shared<Label>();
      label->setText("shown");
      return label;
    }
    double width = 100;
  };
  auto source = std::make_shared<Source>();
  auto picker = std::make_shared<PickerView>(Rect{0, 0, 300, 216});
  EXPECT_EQ(picker->widthForComponent(0), 300) << "without a delegate one wheel has the whole width";
  picker->setDataSource(source);
  picker->setDelegate(source);
  picker->reloadAllComponents();
  EXPECT_EQ(picker->widthForComponent(0), 100);
  EXPECT_EQ(picker->widthForComponent(1), 150);
  EXPECT_EQ(picker->shownTitleFor(0, 1), "shown");
  EXPECT_EQ(picker->shownTitleFor(1, 1), "t11") << "a row without a label of its own shows its title";
  EXPECT_EQ(picker->describeContent(),
            "selected=[\"t00\",\"shown\"] rows=[[\"t00\"(selected),\"t01\"],[\"shown\"(selected),\"t11\"]]");
  // The texts run across the columns row by row, whereas the description above lists them column
  // by column.
  EXPECT_EQ(picker->visibleTexts(), (std::vector<std::string>{"t00", "shown", "t01", "t11"}));
}

}  // namespace
}  // namespace qf::uikit::test
