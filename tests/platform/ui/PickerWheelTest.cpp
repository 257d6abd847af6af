/*
 * Checks wheel pickers by working them as a finger would and reading the result back. The first
 * fixture puts a two-wheel PickerView on a button that fills the page, so a touch leaking through
 * the wheels shows as a count in closes; its data source doubles as the delegate that records
 * selections. The second fixture shows a DatePicker and watches its date, its wheels' text and its
 * change events. Tests set a starting row or date, then drag, tap or turn through ScreenDriver,
 * and compare the selection, the text dump and the events heard.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/ui/Button.h"
#include "platform/ui/DatePicker.h"
#include "platform/ui/PickerView.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TouchInjector.h"
#include "platform/ui/driver/ScreenDriver.h"
#include "tests/platform/ui/UiFixture.h"

namespace qf::uikit::test {
namespace {

using driver::DriverResult;
using driver::ScreenDriver;

// Ten provinces and three cities, each row 35 high; the delegate writes
// down every row it hears of.
struct LetteredWheels : PickerView::DataSource, PickerView::Delegate {
  int numberOfComponents(PickerView&) override { return 2; }
  int numberOfRows(PickerView&, int component) override { return component == 0 ? 10 : 3; }
  std::string titleForRow(PickerView&, int row, int component) override {
    return (component == 0 ? "p" : "c") + std::to_string(row);
  }
  double rowHeight(PickerView&, int) override { return 35; }
  // Pairs are kept as (component, row), the reverse of the argument order: {0, 5} is row 5 of the
  // first wheel.
  void didSelectRow(PickerView&, int row, int component) override { heard.emplace_back(component, row); }
  std::vector<std::pair<int, int>> heard;
};

// A chooser as pages make them: the wheels on a dimming button that closes
// the chooser on a tap.
class PickerWheelTest : public UiFixture {
 protected:
  void SetUp() override {
    UiFixture::SetUp();
    page = std::make_shared<ViewController>();
    window = showWindow(page);
    dimming = std::make_shared<Button>(Rect{0, 0, 375, 667});
    // The picker is a subview of this button, so a touch that the wheels failed to keep would
    // raise closes.
    dimming->addAction([this](Control&) { ++closes; }, TouchUpInside);
    page->view()->addSubview(dimming);
    // 180 high: two rows either side of the band show.
    picker = std::make_shared<PickerView>(Rect{0, 447, 375, 180});
    picker->setDataSource(rows);
    picker->setDelegate(rows);
    picker->reloadAllComponents();
    dimming->addSubview(picker);
  }
  // Sets both wheels, then empties heard. The clear comes last so that a test sees only what its
  // own gestures caused, whether or not selectRow tells the delegate.
  void startAt(int province, int city) {
    picker->selectRow(province, 0);
    picker->selectRow(city, 1);
    rows->heard.clear();
  }
  // A finger from the band on the wheel's column, `by` points up (down when
  // negative).
  DriverResult turn(int component, double by) {
    const Rect column = picker->frameOfComponent(component);
    const double band = picker->bounds().midY();
    // A positive `by` lowers y, so the finger moves up and later rows come into the band: 70
    // points at 35 a row takes row 3 to row 5.
    return ScreenDriver::drag(picker, {column.midX(), band}, {column.midX(), band - by});
  }
  std::pair<int, int> selected() const { return {picker->selectedRow(0), picker->selectedRow(1)}; }

  std::shared_ptr<ViewController> page;
  std::shared_ptr<Window> window;
  std::shared_ptr<Button> dimming;
  std::shared_ptr<PickerView> picker;
  std::shared_ptr<LetteredWheels> rows = std::make_shared<LetteredWheels>();
  int closes = 0;
};

// Each case starts from p3 and c1. The distance becomes the nearest whole number of rows: 53 / 35
// is about 1.5 and gives two, 15 / 35 is about 0.4 and gives none. The result is held within the
// wheel, so -500 stops on row 0 and 1000 on row 9.
TEST_F(PickerWheelTest, ADragTurnsItsWheelByTheRowsItMovesAndSettlesOnTheRowInTheBand) {
  struct Case {
    const char* name;
    int component;
    double by;
    std::pair<int, int> rows;
  } cases[] = {
      {"two rows up", 0, 70, {5, 1}},
      {"a row and a half rounds to two", 0, 53, {5, 1}},
      {"under half a row settles back", 0, 15, {3, 1}},
      {"one row down", 0, -35, {2, 1}},
      {"past the first row stops on it", 0, -500, {0, 1}},
      {"past the last row stops on it", 0, 1000, {9, 1}},
      {"the city wheel alone", 1, 35, {3, 2}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    startAt(3, 1);
    ASSERT_TRUE(turn(c.component, c.by)) << ScreenDriver::dump();
    EXPECT_EQ(selected(), c.rows);
    const int row = c.component == 0 ? c.rows.first : c.rows.second;
    std::vector<std::pair<int, int>> heard;
    // One event is expected for the wheel that turned, and none when it settles back on its
    // starting row (3 or 1). An overshoot is heard as the end row alone, without the rows passed
    // on the way.
    if (row != (c.component == 0 ? 3 : 1)) heard.emplace_back(c.component, row);
    EXPECT_EQ(rows->heard, heard);
  }
  EXPECT_EQ(closes, 0) << "no drag on the wheels reaches the button behind them";
}

TEST_F(PickerWheelTest, TheDumpListsTheRowsNearTheBandAndATapTurnsOneIntoIt) {
  startAt(3, 0);
  // The band's middle is 90 below the picker's top, and a row is listed when its middle lies
  // within the 180 of height: p1 at 20 and p5 at 160 are in, p6 at 195 is out. The city wheel
  // stands on c0, so it has no rows above the band.
  const std::string line =
      "<PickerView> (0,447,375,180) selected=[\"p3\",\"c0\"] "
      "rows=[[\"p1\",\"p2\",\"p3\"(selected),\"p4\",\"p5\"],[\"c0\"(selected),\"c1\",\"c2\"]]\n";
  EXPECT_NE(ScreenDriver::dump().find(line), std::string::npos) << ScreenDriver::dump();
  EXPECT_EQ(ScreenDriver::findByText("p5").size(), 1u);
  EXPECT_TRUE(ScreenDriver::findByText("p6").empty()) << "beyond the picker's height";

  // A row below the band, tapped where it shows, turns into it.
  ASSERT_TRUE(ScreenDriver::tap("p5")) << ScreenDriver::dump();
  EXPECT_EQ(selected(), std::make_pair(5, 0));
  // With p5 in the band, p4 now shows one row above it, so this tap turns the wheel the other way.
  ASSERT_TRUE(ScreenDriver::tap("p4"));
  EXPECT_EQ(selected(), std::make_pair(4, 0));
  // The row in the band, and the space above a wheel's first row, change nothing.
  ASSERT_TRUE(ScreenDriver::tap("c0"));
  const Rect cities = picker->frameOfComponent(1);
  // One row height above the band is where a row before c0 would be, so the finger lands on the
  // wheel but on no row.
  ASSERT_TRUE(TouchInjector::tap(picker, Point{cities.midX(), picker->bounds().midY() - 35}));
  EXPECT_EQ(selected(), std::make_pair(4, 0));
  EXPECT_EQ(rows->heard, (std::vector<std::pair<int, int>>{{0, 5}, {0, 4}}));
  EXPECT_EQ(closes, 0);

  // Outside the wheels the dimming still takes its tap.
  ASSERT_TRUE(ScreenDriver::tapView(dimming));
  EXPECT_EQ(closes, 1);
}

// Rows whose middles lie inside the picker but where no finger lands, below
// the screen or under an opaque view drawn over the wheels, are no rows a
// person reads: the dump leaves them out and a tap finds none of them.
TEST_F(PickerWheelTest, TheDumpListsOnlyTheRowsAFingerReaches) {
  const Rect placed = picker->frame();
  auto bar = std::make_shared<View>(Rect{0, 447, 375, 60});
  bar->backgroundColor = Color::white();
  // The band's middle is 90 below the picker's top. With the picker moved to 537, p4's middle is
  // at 662 and p5's at 697, past the screen's 667. The bar covers 447 to 507, which takes in p1 at
  // 467 and p2 at 502 but leaves p3 at 537.
  struct Case {
    const char* name;
    std::function<void()> place;
    const char* rows;
    const char* unreached;
  } cases[] = {
      {"the picker's lower part below the screen", [&] { picker->setFrame({0, 537, 375, 180}); },
       "rows=[[\"p1\",\"p2\",\"p3\"(selected),\"p4\"],[\"c0\"(selected),\"c1\"]]", "p5"},
      {"an opaque bar over the wheels' top", [&] { page->view()->addSubview(bar); },
       "rows=[[\"p3\"(selected),\"p4\",\"p5\"],[\"c0\"(selected),\"c1\",\"c2\"]]", "p2"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    startAt(3, 0);
    c.place();
    const std::string dump = ScreenDriver::dump();
    EXPECT_NE(dump.find("selected=[\"p3\",\"c0\"] " + std::string(c.rows) + "\n"), std::string::npos) << dump;
    EXPECT_TRUE(ScreenDriver::findByText(c.unreached).empty());
    // The row exists in the data and its middle is within the picker's bounds, yet the tap must
    // fail with an error that names the text.
    const auto refused = ScreenDriver::tap(c.unreached);
    EXPECT_NE(refused.error.find("nothing on screen shows \"" + std::string(c.unreached) + "\""), std::string::npos)
        << refused.error;
    ASSERT_TRUE(ScreenDriver::tap("p4")) << dump;
    EXPECT_EQ(selected(), std::make_pair(4, 0));
    // Both changes are undone whichever case ran, so the next one starts from the same page. In
    // the first case the bar was never added, and removing it must do no harm.
    picker->setFrame(placed);
    bar->removeFromSuperview();
  }
}

TEST_F(PickerWheelTest, AWheelInsideAScrollingViewTurnsAndTheViewStays) {
  auto scroller = std::make_shared<ScrollView>(Rect{0, 0, 375, 667});
  // The content is taller than the scroller, so an upward drag of 70 could scroll it if the wheel
  // did not take the touch.
  scroller->setContentSize({375, 2000});
  page->view()->addSubview(scroller);
  picker->removeFromSuperview();
  scroller->addSubview(picker);
  startAt(3, 1);
  ASSERT_TRUE(turn(0, 70)) << ScreenDriver::dump();
  EXPECT_EQ(selected(), std::make_pair(5, 1));
  EXPECT_EQ(scroller->contentOffset(), (Point{0, 0}));
}

TEST_F(PickerWheelTest, ADragIsRefusedWhereNoFingerLandsOnTheWheel) {
  // The cover spans 400 to 667 and so lies over the whole picker, 447 to 627.
  auto cover = std::make_shared<View>(Rect{0, 400, 375, 267});
  cover->backgroundColor = Color::white();
  page->view()->addSubview(cover);
  auto refused = turn(0, 70);
  ASSERT_FALSE(refused);
  EXPECT_NE(refused.error.find("is covered by <View>"), std::string::npos) << refused.error;
  cover->removeFromSuperview();
  picker->hidden = true;
  refused = turn(0, 70);
  ASSERT_FALSE(refused);
  EXPECT_NE(refused.error.find("is hidden"), std::string::npos) << refused.error;
  picker->hidden = false;
  // Wheels count from 0, so 2 is one past the last. The message still names p0 because neither
  // refused drag turned the first wheel.
  EXPECT_EQ(ScreenDriver::turnWheel(picker, 2, 1).error, "<PickerView> \"p0\" has no wheel 2");
  EXPECT_TRUE(rows->heard.empty());
}

// A date picker's wheels, read in the device's zone (the fixture's UTC+8).
class DateWheelsTest : public UiFixture {
 protected:
  void SetUp() override {
    UiFixture::SetUp();
    page = std::make_shared<ViewController>();
    window = showWindow(page);
  }
  // The date is set before the action is added, so changes starts at 0 and counts only what
  // follows.
  std::shared_ptr<DatePicker> show(DatePicker::Mode mode, const std::string& locale, double date) {
    auto picker = std::make_shared<DatePicker>(Rect{0, 451, 375, 216});
    picker->datePickerMode = mode;
    picker->locale = locale;
    picker->setDate(date);
    picker->addAction([this](Control&) { ++changes; }, ValueChanged);
    page->view()->addSubview(picker);
    return picker;
  }
  static DriverResult turn(const std::shared_ptr<DatePicker>& picker, int component, int rows) {
    return ScreenDriver::turnWheel(picker->wheels(), component, rows);
  }
  // Keeps the selected=[...] part of the wheels' description. Without a rows part, find gives npos
  // and substr returns the whole text.
  static std::string shown(const std::shared_ptr<DatePicker>& picker) {
    std::string s = picker->wheels()->describeContent();
    return s.substr(0, s.find(" rows="));
  }

  std::shared_ptr<ViewController> page;
  std::shared_ptr<Window> window;
  int changes = 0;
};

// 2000-01-31 08:00 and 2001-06-15 12:00 in UTC+8.
constexpr double kLastJanuary2000 = 949276800;
constexpr double kMidJune2001 = 992577600;

TEST_F(DateWheelsTest, TurningADateWheelSetsTheDateWithinItsMonthAndLimits) {
  auto picker = show(DatePicker::Mode::Date, "zh_CN", kLastJanuary2000);
  picker->setMaximumDate(kMidJune2001);
  EXPECT_EQ(shown(picker), "selected=[\"2000年\",\"1月\",\"31日\"]");
  // The maximum ends the year wheel at 2001, although the month wheel shows that there is room for
  // three rows below the band. The day wheel ends at 31, January's last.
  EXPECT_NE(ScreenDriver::dump().find("rows=[[\"1997年\",\"1998年\",\"1999年\",\"2000年\"(selected),\"2001年\"],"
                                      "[\"1月\"(selected),\"2月\",\"3月\",\"4月\"],"
                                      "[\"28日\",\"29日\",\"30日\",\"31日\"(selected)]]"),
            std::string::npos)
      << ScreenDriver::dump();

  // February has 29 days in 2000: the 31st stays on its last.
  ASSERT_TRUE(turn(picker, 1, 1)) << ScreenDriver::dump();
  // February 29 is 29 days after January 31, and the time of day stays at 08:00.
  EXPECT_EQ(picker->date(), kLastJanuary2000 + 29 * 86400.0);
  EXPECT_EQ(shown(picker), "selected=[\"2000年\",\"2月\",\"29日\"]");
  ASSERT_TRUE(turn(picker, 2, -3));
  EXPECT_EQ(shown(picker), "selected=[\"2000年\",\"2月\",\"26日\"]");
  // Past the last year there is no row; June 2001 goes past the maximum and
  // comes back to it.
  ASSERT_TRUE(turn(picker, 0, 5));
  ASSERT_TRUE(turn(picker, 1, 5));
  // The date becomes the maximum itself, 12:00 included, and not merely its day with the 08:00 it
  // had before. The wheels must then be moved to agree with it.
  EXPECT_EQ(picker->date(), kMidJune2001);
  EXPECT_EQ(shown(picker), "selected=[\"2001年\",\"6月\",\"15日\"]");
  // One change for each of the four turns, those cut short by a limit included; setting the
  // maximum added none.
  EXPECT_EQ(changes, 4);
}

// The moment is the same in each case, so mode and locale alone decide which wheels there are,
// their order and their wording: in Date mode zh_CN starts with the year and en_CN with the month.
TEST_F(DateWheelsTest, TheWheelsFollowTheModeAndTheLocale) {
  struct Case {
    DatePicker::Mode mode;
    const char* locale;
    const char* wheels;
  } cases[] = {
      {DatePicker::Mode::Date, "zh_CN", "selected=[\"2000年\",\"1月\",\"31日\"]"},
      {DatePicker::Mode::Date, "en_CN", "selected=[\"January\",\"31\",\"2000\"]"},
      {DatePicker::Mode::Time, "zh_CN", "selected=[\"08\",\"00\"]"},
      {DatePicker::Mode::DateAndTime, "zh_CN", "selected=[\"1月31日\",\"08\",\"00\"]"},
      {DatePicker::Mode::DateAndTime, "en_CN", "selected=[\"Jan 31\",\"08\",\"00\"]"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.wheels);
    auto picker = show(c.mode, c.locale, kLastJanuary2000);
    EXPECT_EQ(shown(picker), c.wheels);
    // The pickers share one frame, so each is taken off the page before the next is shown.
    picker->removeFromSuperview();
  }
  // The day wheel of a date and time runs on into the next month.
  auto picker = show(DatePicker::Mode::DateAndTime, "zh_CN", kLastJanuary2000);
  ASSERT_TRUE(turn(picker, 0, 2));
  ASSERT_TRUE(turn(picker, 1, 15));
  // Two days on from January 31 is February 2, and 15 hours on from 08 is 23. In this mode the day
  // carries over the month's end, where the Date mode holds it to the month.
  EXPECT_EQ(picker->date(), kLastJanuary2000 + 2 * 86400.0 + 15 * 3600.0);
  EXPECT_EQ(shown(picker), "selected=[\"2月2日\",\"23\",\"00\"]");
}

}  // namespace
}  // namespace qf::uikit::test
