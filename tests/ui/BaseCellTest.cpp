/*
 * Runs cells through a real table view to check what survives reuse and what follows the row.
 * NamesPage is both data source and delegate: for a row it dequeues a NameCell, hands it the name
 * and index path, then asks for both hairlines. Because that happens on each fill, the line calls
 * must cope with a cell that already has its lines. The second test needs no table and covers
 * cells on their own and the search for the enclosing scroll view.
 */
#include <gtest/gtest.h>

#include "platform/ui/TableView.h"
#include "tests/ui/UiComponentsFixture.h"
#include "ui/ZRQBaseTableViewCell.h"

namespace qf::ui::test {
namespace {

using uikit::IndexPath;
using uikit::Rect;

// A list cell that shows its row's text and counts its fills.
class NameCell : public ZRQBaseTableViewCell {
 public:
  using ZRQBaseTableViewCell::ZRQBaseTableViewCell;
  void updateDisplay() override {
    ++fills;
    // The cast throws unless dataInfo holds exactly a std::string, which is what NamesPage passes
    // to initWithData().
    textLabel()->setText(std::any_cast<std::string>(dataInfo));
  }
  int fills = 0;
};

// A page that fills its cells the way every feature list does.
class NamesPage : public uikit::TableView::DataSource, public uikit::TableView::Delegate {
 public:
  int numberOfRows(uikit::TableView&, int) override { return static_cast<int>(names.size()); }
  std::shared_ptr<uikit::TableViewCell> cellForRow(uikit::TableView& table, IndexPath ip) override {
    // The static cast is unchecked, so the identifier must be registered with a factory that makes
    // a NameCell before the table asks for rows.
    auto cell = std::static_pointer_cast<NameCell>(table.dequeueReusableCell("NameCell"));
    cell->initWithData(names[static_cast<size_t>(ip.row)], ip);
    // The left inset differs by row, 10 for row 0 and 12 for row 2, so a reused cell that took new
    // insets would show it in the line's x.
    cell->initTopLineWithEdgeInsets({0, static_cast<double>(10 + ip.row), 0, 0});
    cell->initSeparatorLine();
    return cell;
  }
  std::vector<std::string> names;
};

class BaseCellTest : public UiComponentsFixture {};

TEST_F(BaseCellTest, ReusedCellsAreFilledAgainAndKeepTheirHairlines) {
  auto table = std::make_shared<uikit::TableView>(Rect{0, 0, 375, 88});
  auto names = std::make_shared<NamesPage>();
  for (int i = 0; i < 6; ++i) names->names.push_back("row " + std::to_string(i));
  table->registerCell("NameCell", [] { return std::make_shared<NameCell>(uikit::TableViewCell::Style::Default, "NameCell"); });
  table->setDataSource(names);
  table->setDelegate(names);
  page->view()->addSubview(table);
  table->reloadData();
  window->layoutIfNeeded();

  auto first = std::static_pointer_cast<NameCell>(table->cellForRow({0, 0}));
  ASSERT_TRUE(first);
  auto top = first->topLine;
  auto bottom = first->separatorLine;
  ASSERT_TRUE(top && bottom);
  EXPECT_FALSE(top->hidden) << "the top line shows on the first row";
  // The line starts at the inset of 10 and ends 30 points beyond the content view's width, hence +
  // 30 - 10.
  EXPECT_EQ(top->frame(), (Rect{10, 0, first->contentView()->bounds().width() + 30 - 10, 0.5}));
  EXPECT_EQ(top->backgroundColor, uikit::Color::rgb(226, 226, 226));
  EXPECT_EQ(bottom->frame().maxY(), first->contentView()->bounds().height());
  EXPECT_TRUE(first->clipsToBounds());
  EXPECT_EQ(superTableView(*first), table);
  EXPECT_EQ(tableViewDelegate(*first), names);

  // Scrolling the first rows away hands their cells out for later rows.
  table->setContentOffset({0, 44 * 4});
  // Layout has to run at this offset before the next one is set, so that the table really retires
  // the first rows' cells instead of seeing only the final position.
  window->layoutIfNeeded();
  table->setContentOffset({0, 44 * 2});
  window->layoutIfNeeded();
  // Records that the first cell was met again. Without it the checks in the loop would be skipped
  // unnoticed if no visible row had taken that cell.
  bool reused = false;
  for (auto& c : table->visibleCells()) {
    auto cell = std::static_pointer_cast<NameCell>(c);
    if (cell.get() != first.get()) continue;
    reused = true;
    // One fill for row 0 and at least one more for its later row.
    EXPECT_GE(cell->fills, 2);
    EXPECT_EQ(cell->textLabel()->text(), std::any_cast<std::string>(cell->dataInfo));
    EXPECT_EQ(cell->topLine, top) << "not made again";
    EXPECT_EQ(cell->separatorLine, bottom);
    EXPECT_TRUE(top->hidden) << "another row than the first";
    EXPECT_EQ(top->frame().x(), 10) << "the first insets stay";
    // The separator must stay the last subview, so that nothing in the content view is drawn over
    // it.
    EXPECT_EQ(cell->contentView()->subviews().back(), cell->separatorLine);
  }
  EXPECT_TRUE(reused);
  for (auto& c : table->visibleCells()) EXPECT_EQ(c->layoutMargins(), uikit::EdgeInsets{});
}

TEST_F(BaseCellTest, EveryTableCellHasZeroMarginsAndCellsFindTheirScrollView) {
  auto plain = std::make_shared<uikit::TableViewCell>();
  EXPECT_EQ(plain->layoutMargins(), uikit::EdgeInsets{});
  // A cell outside a table gets null from both lookups rather than a failure.
  EXPECT_FALSE(superTableView(*plain));
  EXPECT_FALSE(tableViewDelegate(*plain));

  auto cell = std::make_shared<ZRQBaseTableViewCell>();
  EXPECT_FALSE(cell->nearsetScrollView());
  cell->initTopLine();
  EXPECT_FALSE(cell->topLine->hidden) << "without an index path the cell counts as the first row";
  EXPECT_EQ(ZRQBaseTableViewCell::heightForCell(), 44.0);
  EXPECT_EQ(ZQRSolidNoneTableViewCell::heightForCell(), 300.0);

  // A scroll view inside another cell is passed over.
  auto outer = std::make_shared<uikit::ScrollView>(Rect{0, 0, 375, 600});
  auto host = std::make_shared<uikit::TableViewCell>();
  auto inner = std::make_shared<uikit::ScrollView>(Rect{0, 0, 375, 44});
  // A plain view between the cell and the inner scroll view, so the search has to climb further
  // than the direct parent.
  auto holder = std::make_shared<uikit::View>(Rect{0, 0, 375, 44});
  page->view()->addSubview(outer);
  outer->addSubview(host);
  host->addSubview(inner);
  inner->addSubview(holder);
  holder->addSubview(cell);
  EXPECT_EQ(cell->nearsetScrollView(), outer);
}

}  // namespace
}  // namespace qf::ui::test
