/*
 * Drives the country code drop-down over a table view and a trigger button, and checks the code it
 * reads, the height it opens to and what its observers hear. The fixture puts both views in the
 * host's view, and make() builds a controller on them, with or without a height constraint. Tests
 * open the list and lay out the window before they read frames or rows. Closing is animated, so
 * the clock has to pass 0.3 seconds before the table counts as hidden.
 */
#include <gtest/gtest.h>

#include "accountkit/ui/flow/RQASCountryCodeTableController.h"
#include "platform/ui/ViewAnimation.h"
#include "tests/accountkit/ui/CountryRows.h"
#include "tests/accountkit/ui/KitScreenFixture.h"

namespace qf::accountkit::ui::test {
namespace {

using Rows = RQASCountryCodeTableController::Rows;


class CountryCodeDropDownTest : public KitScreenFixture {
 protected:
  void SetUp() override {
    KitScreenFixture::SetUp();
    table = std::make_shared<uikit::TableView>(uikit::Rect{15, 100, 300, 0});
    table->hidden = true;
    host->view()->addSubview(table);
    trigger = std::make_shared<uikit::Button>(uikit::Rect{300, 60, 30, 15});
    host->view()->addSubview(trigger);
  }
  // Without a constraint, tableViewHeight stays unset and the controller sizes the table by its
  // frame. With one, the test keeps the same object in `height` to read its constant.
  std::shared_ptr<RQASCountryCodeTableController> make(const std::optional<Rows>& rows, bool withConstraint) {
    auto c = RQASCountryCodeTableController::initWithTableView(table, rows);
    c->triggerButton = trigger;
    if (withConstraint) {
      height = uikit::LayoutConstraint::size(table, uikit::LayoutAttribute::Height, 0);
      height->activate();
      c->tableViewHeight = height;
    }
    return c;
  }
  std::shared_ptr<uikit::TableView> table;
  std::shared_ptr<uikit::Button> trigger;
  std::shared_ptr<uikit::LayoutConstraint> height;
};

TEST_F(CountryCodeDropDownTest, AnEmptyListReadsTheDefaultCodeSilentlyAndOpensToItsFixedHeight) {
  for (bool nilList : {true, false}) {
    for (bool withConstraint : {true, false}) {
      SCOPED_TRACE(std::string(nilList ? "nil" : "empty") + (withConstraint ? " with constraint" : " by frame"));
      auto c = make(nilList ? std::nullopt : std::optional<Rows>(Rows{}), withConstraint);
      int told = 0;
      c->addCurrentCountryCodeObserver([&](const std::string&) { ++told; });
      EXPECT_EQ(c->currentCountryCode(), "0086");
      // The second read catches a default that is stored or announced by the first.
      EXPECT_EQ(c->currentCountryCode(), "0086");
      EXPECT_EQ(told, 0);
      EXPECT_FALSE(c->currentCountryName());
      EXPECT_EQ(table->numberOfRows(0), 0);

      c->showCountryCodeTable();
      window->layoutIfNeeded();
      EXPECT_FALSE(table->hidden);
      EXPECT_TRUE(trigger->selected());
      if (withConstraint) {
        // The two ways of sizing differ by one point: 278 as a constant, 279 as a frame height.
        EXPECT_EQ(height->constant(), 278);
      } else {
        EXPECT_EQ(table->frame().height(), 279);
      }
      EXPECT_EQ(uikit::ViewAnimation::records().back().duration, 0.3);

      c->hideCountryCodeTable();
      EXPECT_FALSE(trigger->selected()) << "deselected when the close starts";
      EXPECT_FALSE(table->hidden) << "hidden only when the animation ends";
      advance(0.31);
      EXPECT_TRUE(table->hidden);
      if (withConstraint) {
        EXPECT_EQ(height->constant(), 0);
      } else {
        EXPECT_EQ(table->frame().height(), 0);
      }
      // The table is shared by all four passes, so an old constraint must let go of it before the
      // next pass sizes it.
      if (height) height->deactivate();
      height.reset();
    }
  }
}

TEST_F(CountryCodeDropDownTest, AListStartsOnItsFirstRowAndOpeningSelectsTheCurrentName) {
  // The third row repeats the first one's name under another code, which shows that opening
  // selects by name and not by code.
  auto c = make(Rows{countryRow("中国", "0086"), countryRow("美国", "001"), countryRow("中国", "00886")}, false);
  EXPECT_EQ(c->currentCountryCode(), "0086");
  EXPECT_EQ(c->currentCountryName(), "中国");
  c->showCountryCodeTable();
  window->layoutIfNeeded();
  EXPECT_EQ(table->numberOfRows(0), 3);
  EXPECT_EQ(table->rectForRow({0, 1})->height(), 40);
  // Both rows of that name are selected in turn; the single selection ends on the last.
  EXPECT_EQ(table->indexPathForSelectedRow(), (uikit::IndexPath{0, 2}));
}

TEST_F(CountryCodeDropDownTest, AChoiceTellsObserversOnceWithThePreviousNameStillReadableThenCloses) {
  auto c = make(Rows{countryRow("中国", "0086"), countryRow("美国", "001")}, true);
  std::vector<std::string> told;
  // The callback reads the controller while it is being told: the code is already 001, but the
  // name is still that of the old row.
  c->addCurrentCountryCodeObserver([&](const std::string& code) {
    told.push_back(code + "/" + c->currentCountryCode() + "/" + c->currentCountryName().value_or("nil"));
  });
  c->showCountryCodeTable();
  window->layoutIfNeeded();
  ASSERT_TRUE(table->userSelectRow({0, 1}));
  EXPECT_EQ(told, (std::vector<std::string>{"001/001/中国"}));
  EXPECT_EQ(c->currentCountryName(), "美国");
  EXPECT_EQ(table->indexPathForSelectedRow(), (uikit::IndexPath{0, 1}));
  EXPECT_FALSE(trigger->selected());
  EXPECT_FALSE(table->hidden);
  advance(0.31);
  EXPECT_TRUE(table->hidden);

  // The same row again still tells, and a removed observer hears nothing.
  c->showCountryCodeTable();
  ASSERT_TRUE(table->userSelectRow({0, 1}));
  EXPECT_EQ(told.size(), 2u);
  c->removeCurrentCountryCodeObserver(1);
  c->showCountryCodeTable();
  ASSERT_TRUE(table->userSelectRow({0, 0}));
  EXPECT_EQ(told.size(), 2u);
}

TEST_F(CountryCodeDropDownTest, RowsTheServiceLeftEmptyAreSkipped) {
  // Of three entries two are kept. The null one is dropped, while the row with empty strings stays
  // and becomes current, so the code reads "" and not the default 0086.
  auto c = make(Rows{nullptr, countryRow("", ""), countryRow("美国", "001")}, false);
  EXPECT_EQ(c->countryCodeArray.size(), 2u);
  EXPECT_EQ(c->currentCountryCode(), "");
  c->showCountryCodeTable();
  window->layoutIfNeeded();
  EXPECT_TRUE(table->cellForRow({0, 0}));
}

}  // namespace
}  // namespace qf::accountkit::ui::test
