/*
 * Checks that a table view keeps cells, selection, layout and its record of updates in step with a
 * data source whose rows and sections come and go. The tests load a table, change the names behind
 * it and only then announce the change; that order matters, because an insert is checked against
 * the data source's new counts and a mismatch aborts the process. Surviving cells are compared by
 * pointer, which tells a kept cell from a new one with the same text. The data sources extend one
 * another, from plain rows to one section per name to one that logs height requests.
 */
#include "platform/ui/TableView.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>

#include "platform/ui/TableViewCell.h"
#include "tests/platform/ui/UiFixture.h"

namespace qf::uikit::test {
namespace {

// Rows titled by the names the test keeps; each cell remembers the name it
// was made or reused for.
struct NamedRows : TableView::DataSource {
  std::vector<std::string> names;
  // Counts the cells built because the pool had none to give, which is how a test sees reuse.
  int made = 0;
  int numberOfRows(TableView&, int) override { return static_cast<int>(names.size()); }
  std::shared_ptr<TableViewCell> cellForRow(TableView& table, IndexPath ip) override {
    auto cell = table.dequeueReusableCell("row");
    if (!cell) {
      cell = std::make_shared<TableViewCell>(TableViewCell::Style::Default, "row");
      ++made;
    }
    // Set on new and reused cells alike, since a reused cell still shows its former name. at()
    // throws if the table asks for a row beyond the names.
    cell->textLabel()->setText(names.at(static_cast<size_t>(ip.row)));
    return cell;
  }
};

class TableViewTest : public UiFixture {};

TEST_F(TableViewTest, DeletedRowsLeaveAndTheRowsBelowMoveUpKeepingTheirCells) {
  auto rows = std::make_shared<NamedRows>();
  rows->names = {"a", "b", "c", "d"};
  auto table = std::make_shared<TableView>(Rect{0, 0, 320, 400});
  table->rowHeight = 40;
  table->setDataSource(rows);
  table->reloadData();
  // Four rows of 40 take 160 of the 400 points, so the last row is on screen and has a cell.
  auto cellD = table->cellForRow({0, 3});
  ASSERT_TRUE(cellD);
  table->selectRow({0, 3}, false);

  rows->names = {"a", "d"};
  // Deleted rows are named by their places before the update: b and c were rows 1 and 2. Row d
  // moves from 3 to 3 - 2 = 1 and takes its cell and the selection along.
  table->deleteRows({{0, 1}, {0, 2}}, TableView::RowAnimation::Fade);

  EXPECT_EQ(table->numberOfRows(0), 2);
  EXPECT_EQ(table->cellForRow({0, 1}), cellD) << "a surviving row keeps its cell, one place per deleted row higher";
  EXPECT_EQ(table->rectForRow({0, 1})->minY(), 40);
  EXPECT_FALSE(table->cellForRow({0, 2}));
  EXPECT_EQ(table->indexPathForSelectedRow(), (IndexPath{0, 1}));
  EXPECT_EQ(table->contentSize().height, 80);
  // One record per call, not per row: this one holds both rows.
  ASSERT_EQ(table->rowDeletions().size(), 1u);
  EXPECT_EQ(table->rowDeletions()[0].animation, TableView::RowAnimation::Fade);
  EXPECT_EQ(table->rowDeletions()[0].rows.size(), 2u);

  // The deleted rows' cells went back to the pool: new rows reuse them.
  int before = rows->made;
  rows->names = {"a", "d", "e", "f"};
  table->reloadData();
  // Four rows are on screen again and four cells were made at the start, so the reload needs no
  // new one.
  EXPECT_EQ(rows->made, before);
}

TEST_F(TableViewTest, DeletingTheSelectedRowClearsTheSelection) {
  auto rows = std::make_shared<NamedRows>();
  rows->names = {"a", "b"};
  auto table = std::make_shared<TableView>(Rect{0, 0, 320, 400});
  table->setDataSource(rows);
  table->reloadData();
  table->selectRow({0, 0}, false);
  rows->names = {"b"};
  table->deleteRows({{0, 0}}, TableView::RowAnimation::Fade);
  // The selection is cleared and does not pass to b, which now sits in the deleted row's place.
  EXPECT_FALSE(table->indexPathForSelectedRow());
  EXPECT_EQ(table->cellForRow({0, 0})->textLabel()->text(), "b");
}


TEST_F(TableViewTest, InsertedRowsPushTheRowsBelowDownKeepingTheirCells) {
  auto rows = std::make_shared<NamedRows>();
  rows->names = {"a", "b"};
  auto table = std::make_shared<TableView>(Rect{0, 0, 320, 400});
  table->rowHeight = 40;
  table->setDataSource(rows);
  table->reloadData();
  auto cellB = table->cellForRow({0, 1});
  table->selectRow({0, 1}, false);

  rows->names = {"a", "x", "b", "y"};
  // Inserted rows are named by their places after the update: x is row 1 and y row 3 of the new
  // four. Row b moves from 1 to 2, since only x lands above it.
  table->insertRows({{0, 1}, {0, 3}}, TableView::RowAnimation::None);

  EXPECT_EQ(table->numberOfRows(0), 4);
  EXPECT_EQ(table->cellForRow({0, 2}), cellB);
  EXPECT_EQ(table->indexPathForSelectedRow(), (IndexPath{0, 2}));
  EXPECT_EQ(table->cellForRow({0, 1})->textLabel()->text(), "x");
  EXPECT_EQ(table->cellForRow({0, 3})->textLabel()->text(), "y");
  EXPECT_EQ(table->contentSize().height, 160);
  ASSERT_EQ(table->rowInsertions().size(), 1u);
  EXPECT_EQ(table->rowInsertions()[0].animation, TableView::RowAnimation::None);
}

// The phone's table stops the app when an update and its data source
// disagree; ours stops the process, so a page that does it fails its test.
TEST_F(TableViewTest, AnInsertTheDataSourceDoesNotMatchStopsTheProcess) {
  auto rows = std::make_shared<NamedRows>();
  rows->names = {"a"};
  auto table = std::make_shared<TableView>(Rect{0, 0, 320, 400});
  table->setDataSource(rows);
  table->reloadData();
  // The data source grows by two rows while the update will announce one: 1 + 1 is not 3.
  rows->names = {"a", "b", "c"};
  // The mismatch runs in a child process, which must die of it; a fresh
  // one, since a lock another thread held at a plain fork stays held. The
  // child dies without a TearDown: its sandbox goes first.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // Only the child runs the failing insert, so the table here still has one row. The empty pattern
  // accepts whatever the child prints.
  EXPECT_EXIT(
      {
        std::filesystem::remove_all(sandboxRoot());
        table->insertRows({{0, 1}}, TableView::RowAnimation::None);
      },
      ::testing::KilledBySignal(SIGABRT), "");

  // Inserting exactly the rows the data source added passes.
  rows->names = {"a", "b"};
  // Works from the one row loaded at the start: 1 + 1 matches the two names.
  table->insertRows({{0, 1}}, TableView::RowAnimation::None);
  EXPECT_EQ(table->numberOfRows(0), 2);
}

// One row per name, each name its own section.
struct SectionPerName : NamedRows {
  int numberOfSections(TableView&) override { return static_cast<int>(names.size()); }
  int numberOfRows(TableView&, int) override { return 1; }
  std::shared_ptr<TableViewCell> cellForRow(TableView& table, IndexPath ip) override {
    // The base class looks names up by row, so the section number is passed on as the row: section
    // 2 shows names[2].
    return NamedRows::cellForRow(table, {0, ip.section});
  }
};

TEST_F(TableViewTest, InsertedSectionsPushTheLaterOnesDownKeepingTheirCells) {
  auto rows = std::make_shared<SectionPerName>();
  rows->names = {"a", "b"};
  auto table = std::make_shared<TableView>(Rect{0, 0, 320, 400});
  table->rowHeight = 40;
  table->setDataSource(rows);
  table->reloadData();
  auto cellB = table->cellForRow({1, 0});
  ASSERT_TRUE(cellB);
  table->selectRow({1, 0}, false);

  rows->names = {"x", "a", "b", "y"};
  // As with rows, the numbers are places after the update: x is section 0 and y section 3. Only x
  // lands above b, which moves from section 1 to 2.
  table->insertSections({0, 3}, TableView::RowAnimation::Fade);

  EXPECT_EQ(table->numberOfSections(), 4);
  EXPECT_EQ(table->cellForRow({2, 0}), cellB);
  EXPECT_EQ(table->indexPathForSelectedRow(), (IndexPath{2, 0}));
  EXPECT_EQ(table->cellForRow({0, 0})->textLabel()->text(), "x");
  EXPECT_EQ(table->cellForRow({3, 0})->textLabel()->text(), "y");
  EXPECT_EQ(table->contentSize().height, 160);
  ASSERT_EQ(table->sectionInsertions().size(), 1u);
  // Both sections share the one record made by the call.
  EXPECT_EQ(table->sectionInsertions()[0].sections, (std::vector<int>{0, 3}));
  EXPECT_EQ(table->sectionInsertions()[0].animation, TableView::RowAnimation::Fade);
}

// A conversation grows at its end: a section added after the last one is
// the only one asked for, however long the table, and the rows above keep
// their places and cells.
TEST_F(TableViewTest, ASectionAppendedAtTheEndIsTheOnlyOneLaidOut) {
  struct Measured : SectionPerName, TableView::Delegate {
    std::vector<int> asked;
    double heightForRow(TableView&, IndexPath ip) override {
      // Each height request is logged, so the list shows how much of the table was laid out.
      asked.push_back(ip.section);
      return 40;
    }
  };
  auto rows = std::make_shared<Measured>();
  for (int i = 0; i < 1000; ++i) rows->names.push_back("s" + std::to_string(i));
  auto table = std::make_shared<TableView>(Rect{0, 0, 320, 400});
  table->setDataSource(rows);
  table->setDelegate(rows);
  auto footer = std::make_shared<View>(Rect{0, 0, 320, 20});
  table->setTableFooterView(footer);
  table->reloadData();
  auto first = table->cellForRow({0, 0});
  ASSERT_TRUE(first);
  // The first load asked for heights as well; clearing leaves only what the insert asks for.
  rows->asked.clear();

  rows->names.push_back("new");
  // 1000 is the old section count, so this is an append and takes the short path.
  table->insertSections({1000}, TableView::RowAnimation::Fade);
  EXPECT_EQ(rows->asked, std::vector<int>{1000});
  EXPECT_EQ(table->numberOfSections(), 1001);
  // The new row starts below 1000 rows of 40 points. It ends at 40040, where the footer now
  // begins, and the footer's 20 points bring the content to 40060.
  EXPECT_EQ(table->rectForRow({1000, 0})->minY(), 40000);
  EXPECT_EQ(footer->frame().minY(), 40040) << "the table footer moves below the new section";
  EXPECT_EQ(table->contentSize().height, 40060);
  EXPECT_EQ(table->cellForRow({0, 0}), first);

  // Aligning the row's bottom edge, 40040, with the table's puts the offset at 40040 - 400 =
  // 39640. Rows 991 to 1000 then fill the view exactly, which are the ten visible cells.
  table->scrollToRow({1000, 0}, TableView::ScrollPosition::Bottom, false);
  ASSERT_TRUE(table->cellForRow({1000, 0}));
  EXPECT_EQ(table->cellForRow({1000, 0})->textLabel()->text(), "new");
  // Row 0 has scrolled off and no longer has a cell.
  EXPECT_FALSE(table->cellForRow({0, 0}));
  EXPECT_EQ(table->visibleCells().size(), 10u);

  // Sections put anywhere else still lay the whole table out again.
  rows->asked.clear();
  rows->names.insert(rows->names.begin(), "top");
  table->insertSections({0}, TableView::RowAnimation::Fade);
  // All 1002 sections are asked once each, the new one included.
  EXPECT_EQ(rows->asked.size(), 1002u);
  EXPECT_EQ(table->rectForRow({1001, 0})->minY(), 40040);
}

TEST_F(TableViewTest, ASectionInsertTheDataSourceDoesNotMatchStopsTheProcess) {
  auto rows = std::make_shared<SectionPerName>();
  rows->names = {"a"};
  auto table = std::make_shared<TableView>(Rect{0, 0, 320, 400});
  table->setDataSource(rows);
  table->reloadData();
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // Covers both directions for one announced section: {"a"} did not grow at all, and three names
  // grew by two, where 1 + 1 calls for exactly two.
  for (const auto& names : {std::vector<std::string>{"a"}, std::vector<std::string>{"a", "b", "c"}}) {
    // Adds the number of names to a failure message, which tells the two passes apart.
    SCOPED_TRACE(names.size());
    rows->names = names;
    EXPECT_EXIT(
        {
          std::filesystem::remove_all(sandboxRoot());
          table->insertSections({1}, TableView::RowAnimation::Fade);
        },
        ::testing::KilledBySignal(SIGABRT), "");
  }
  // The failed inserts happened in child processes, so this one still starts from a single
  // section.
  rows->names = {"a", "b"};
  table->insertSections({1}, TableView::RowAnimation::Fade);
  EXPECT_EQ(table->numberOfSections(), 2);
}

TEST_F(TableViewTest, ReloadingASectionAsksItsRowsAgainAndLeavesTheOthers) {
  struct TwoSections : NamedRows {
    std::vector<std::string> second{"p"};
    int numberOfSections(TableView&) override { return 2; }
    int numberOfRows(TableView& t, int s) override {
      return s == 0 ? NamedRows::numberOfRows(t, s) : static_cast<int>(second.size());
    }
    std::shared_ptr<TableViewCell> cellForRow(TableView& table, IndexPath ip) override {
      if (ip.section == 0) return NamedRows::cellForRow(table, ip);
      // This section builds a new cell on every request and never asks the pool. Had the table
      // asked for it again, the pointer compared at the end would differ.
      auto cell = std::make_shared<TableViewCell>(TableViewCell::Style::Default, "other");
      cell->textLabel()->setText(second.at(static_cast<size_t>(ip.row)));
      return cell;
    }
  };
  auto rows = std::make_shared<TwoSections>();
  rows->names = {"a"};
  auto table = std::make_shared<TableView>(Rect{0, 0, 320, 400});
  table->setDataSource(rows);
  table->reloadData();
  auto kept = table->cellForRow({1, 0});
  rows->names = {"b", "c"};
  // The section may change its row count in a reload: it goes from one row to two here.
  table->reloadSection(0, TableView::RowAnimation::Fade);
  EXPECT_EQ(table->numberOfRows(0), 2);
  EXPECT_EQ(table->cellForRow({0, 0})->textLabel()->text(), "b");
  // The other section's row lies one row lower now but keeps the very same cell.
  EXPECT_EQ(table->cellForRow({1, 0}), kept);
  ASSERT_EQ(table->sectionReloads().size(), 1u);
  EXPECT_EQ(table->sectionReloads()[0].section, 0);
}

}  // namespace
}  // namespace qf::uikit::test
