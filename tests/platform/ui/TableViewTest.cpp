#include "platform/ui/TableView.h"

#include <gtest/gtest.h>

#include "platform/ui/TableViewCell.h"
#include "tests/platform/ui/UiFixture.h"

namespace qf::uikit::test {
namespace {

// Rows titled by the names the test keeps; each cell remembers the name it
// was made or reused for.
struct NamedRows : TableView::DataSource {
  std::vector<std::string> names;
  int made = 0;
  int numberOfRows(TableView&, int) override { return static_cast<int>(names.size()); }
  std::shared_ptr<TableViewCell> cellForRow(TableView& table, IndexPath ip) override {
    auto cell = table.dequeueReusableCell("row");
    if (!cell) {
      cell = std::make_shared<TableViewCell>(TableViewCell::Style::Default, "row");
      ++made;
    }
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
  auto cellD = table->cellForRow({0, 3});
  ASSERT_TRUE(cellD);
  table->selectRow({0, 3}, false);

  rows->names = {"a", "d"};
  table->deleteRows({{0, 1}, {0, 2}}, TableView::RowAnimation::Fade);

  EXPECT_EQ(table->numberOfRows(0), 2);
  EXPECT_EQ(table->cellForRow({0, 1}), cellD) << "a surviving row keeps its cell, one place per deleted row higher";
  EXPECT_EQ(table->rectForRow({0, 1})->minY(), 40);
  EXPECT_FALSE(table->cellForRow({0, 2}));
  EXPECT_EQ(table->indexPathForSelectedRow(), (IndexPath{0, 1}));
  EXPECT_EQ(table->contentSize().height, 80);
  ASSERT_EQ(table->rowDeletions().size(), 1u);
  EXPECT_EQ(table->rowDeletions()[0].animation, TableView::RowAnimation::Fade);
  EXPECT_EQ(table->rowDeletions()[0].rows.size(), 2u);

  // The deleted rows' cells went back to the pool: new rows reuse them.
  int before = rows->made;
  rows->names = {"a", "d", "e", "f"};
  table->reloadData();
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
  EXPECT_FALSE(table->indexPathForSelectedRow());
  EXPECT_EQ(table->cellForRow({0, 0})->textLabel()->text(), "b");
}

}  // namespace
}  // namespace qf::uikit::test
