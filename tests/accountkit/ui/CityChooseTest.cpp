/*
 * Exercises the chooser with a province wheel and a city wheel. Regions are loaded before make()
 * builds a chooser and hooks it to the Reports delegate; showProvStr() then selects a pair, wheel
 * turns change it, and the confirm action hands the current pair to the delegate. Confirming and
 * closing are separate: a report leaves the chooser open, and a tap on the dimmed area closes it
 * without a report. Time moves only through advance(), which the checks on sliding depend on.
 */
#include <gtest/gtest.h>

#include <functional>

#include "accountkit/ui/profile/RQASCityChooseVC.h"
#include "platform/runtime/Device.h"
#include "platform/ui/Label.h"
#include "platform/ui/PickerView.h"
#include "platform/ui/Screen.h"
#include "tests/accountkit/ui/ProfileFixture.h"

namespace qf::accountkit::ui::test {
namespace {

struct Reports : RQASCityChooseVCDelegate {
  void addressSaveButtonAction(const std::string& p, const std::string& c) override { pairs.push_back({p, c}); }
  std::vector<std::pair<std::string, std::string>> pairs;
};

class CityChooseTest : public ProfileFixture {
 protected:
  // Replaces the chooser member but does not take an earlier one out of the window. The reports
  // object is shared by all of them.
  std::shared_ptr<RQASCityChooseVC> make(const std::string& p = "", const std::string& c = "") {
    chooser = RQASCityChooseVC::initWithFrame({0, 0, uikit::Screen::width(), uikit::Screen::height()}, p, c);
    chooser->citydelegate = reports;
    window->addSubview(chooser);
    return chooser;
  }
  // A column without rows reports -1 as its selected row.
  std::pair<int, int> rows() const { return {chooser->cityPicker()->selectedRow(0), chooser->cityPicker()->selectedRow(1)}; }
  std::pair<std::string, std::string> pair() const { return {chooser->provinceStr(), chooser->cityStr()}; }

  std::shared_ptr<Reports> reports = std::make_shared<Reports>();
  std::shared_ptr<RQASCityChooseVC> chooser;
};

// An unknown province falls back to the first one, and an unknown city to the first of its
// province. A city is not searched for elsewhere: "深圳" without a province gives 北京市. A province
// with no cities keeps its name, with an empty city and row -1.
TEST_F(CityChooseTest, ShowingSelectsTheGivenPairOrItsFallbacks) {
  loadRegions(regions());
  struct Case {
    const char* province;
    const char* city;
    std::pair<std::string, std::string> current;
    std::pair<int, int> rows;
  } cases[] = {{"", " ", {"北京市", "北京市"}, {0, 0}},
               {"广东", "深圳", {"广东", "深圳"}, {1, 1}},
               // A pair the list lacks becomes the rows the wheel falls back to.
               {"广东", "", {"广东", "广州"}, {1, 0}},
               {"", "深圳", {"北京市", "北京市"}, {0, 0}},
               {"火星", "某城", {"北京市", "北京市"}, {0, 0}},
               {"广东", "某城", {"广东", "广州"}, {1, 0}},
               {"空省", "某城", {"空省", ""}, {2, -1}}};
  // One chooser serves every case, so a selection left over from the previous one would show up as
  // a wrong row.
  make();
  for (const auto& c : cases) {
    chooser->showProvStr(c.province, c.city);
    EXPECT_EQ(pair(), c.current) << c.province << "/" << c.city;
    EXPECT_EQ(rows(), c.rows) << c.province << "/" << c.city;
  }
}

TEST_F(CityChooseTest, TurningAProvinceMovesTheCityToItsFirstRowAndConfirmReportsWithoutHiding) {
  loadRegions(regions());
  make();
  chooser->showProvStr("北京市", "北京市");
  // Gives the panel time to slide in before its wheels are touched.
  advance(0.31);
  const std::string wheels = "selected=[\"北京市\",\"北京市\"] rows=[[\"北京市\"(selected),\"广东\"],[\"北京市\"(selected)]]";
  EXPECT_NE(ScreenDriver::dump().find(wheels), std::string::npos) << ScreenDriver::dump();
  // Turning the province to row 1 swaps the city list and puts it back on row 0, so the pair
  // becomes 广东 and 广州 in one step.
  ASSERT_TRUE(ScreenDriver::turnWheel(chooser->cityPicker(), 0, 1)) << ScreenDriver::dump();
  EXPECT_EQ(rows(), std::make_pair(1, 0));
  EXPECT_EQ(pair(), std::make_pair(std::string("广东"), std::string("广州")));
  ASSERT_TRUE(ScreenDriver::turnWheel(chooser->cityPicker(), 1, 2));
  // titleFor() and viewFor() take the row first and the column second, the reverse of turnWheel().
  EXPECT_EQ(chooser->cityPicker()->titleFor(2, 1), "珠海");
  // Row-count questions change nothing.
  chooser->cityPicker()->reloadAllComponents();
  EXPECT_EQ(pair(), std::make_pair(std::string("广东"), std::string("珠海")));

  ASSERT_TRUE(ScreenDriver::tapView(chooser->confirmButton())) << ScreenDriver::dump();
  ASSERT_EQ(reports->pairs.size(), 1u);
  EXPECT_EQ(reports->pairs[0], std::make_pair(std::string("广东"), std::string("珠海")));
  // Long enough for a closing slide to have finished, had confirming started one.
  advance(1);
  EXPECT_FALSE(chooser->hidden);

  // A province without cities reports an empty city; a tap on the row under
  // the band turns to it as a drag does.
  ASSERT_TRUE(ScreenDriver::tap("空省")) << ScreenDriver::dump();
  EXPECT_EQ(rows(), std::make_pair(2, -1));
  EXPECT_EQ(chooser->cityPicker()->numberOfRows(1), 0);
  chooser->dateSaveButtonAction();
  EXPECT_EQ(reports->pairs.back(), std::make_pair(std::string("空省"), std::string("")));
}

TEST_F(CityChooseTest, RowsAre35HighWithLabelsAThirdWide) {
  loadRegions(regions());
  make();
  EXPECT_EQ(chooser->cityPicker()->rowHeight(0), 35);
  auto label = std::dynamic_pointer_cast<uikit::Label>(chooser->cityPicker()->viewFor(1, 0));
  ASSERT_TRUE(label);
  EXPECT_EQ(label->text(), "广东");
  EXPECT_EQ(label->frame().origin.x, 15);
  EXPECT_EQ(label->frame().size.width, uikit::Screen::width() / 3);
  auto city = std::dynamic_pointer_cast<uikit::Label>(chooser->cityPicker()->viewFor(0, 1));
  ASSERT_TRUE(city);
  EXPECT_EQ(city->frame().origin.x, 0);
  // A row beyond the end gives no view.
  EXPECT_FALSE(chooser->cityPicker()->viewFor(9, 0));
}

// The wheels take every touch on them: only the dimmed area outside the
// panel closes the chooser.
TEST_F(CityChooseTest, TouchesOnTheWheelsNeverReachTheDimmedAreaBehindThem) {
  loadRegions(regions());
  make();
  chooser->showProvStr("北京市", "北京市");
  advance(0.31);
  auto picker = chooser->cityPicker();
  const uikit::Rect provinces = picker->frameOfComponent(0);
  // The selected row sits in the middle of the picker, so drags start on it.
  const double band = picker->bounds().midY();
  // The touches are stored as functions because they must run one after another on the same
  // chooser. Their order counts: the second case turns the province wheel to row 1 and the third
  // brings it back to row 0.
  struct Case {
    const char* name;
    std::function<uikit::driver::DriverResult()> touch;
  } cases[] = {
      {"a tap on the band", [&] { return ScreenDriver::tap("北京市"); }},
      {"a drag that turns a wheel", [&] { return ScreenDriver::turnWheel(picker, 0, 1); }},
      {"a drag that settles back", [&] { return ScreenDriver::turnWheel(picker, 0, 0); }},
      {"a sideways drag",
       [&] { return ScreenDriver::drag(picker, {provinces.midX(), band}, {provinces.midX() + 150, band}); }},
      {"a drag from the wheel out over the dimmed area",
       [&] { return ScreenDriver::drag(picker, {provinces.midX(), band}, {provinces.midX(), band - 300}); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(c.touch()) << ScreenDriver::dump();
    // A touch that leaked through would start the closing slide. After a second that slide would
    // be over, the chooser hidden and its panel moved from 150 above the bottom edge. The last
    // drag ends 300 above the band, well beyond the panel's top.
    advance(1);
    EXPECT_FALSE(chooser->hidden);
    EXPECT_EQ(chooser->pickerContainer()->frame().origin.y, chooser->frame().size.height - 150);
  }
  EXPECT_TRUE(reports->pairs.empty());
}

TEST_F(CityChooseTest, ATapOnTheDimmedAreaClosesAfterTheSlideWithoutReport) {
  loadRegions(regions());
  make();
  chooser->showProvStr("广东", "广州");
  advance(0.31);
  ASSERT_TRUE(ScreenDriver::tapView(chooser->bodyView())) << ScreenDriver::dump();
  // Partway through the slide the chooser must still be visible; it is hidden only after 0.21
  // seconds in total, with the panel resting just below the bottom edge.
  advance(0.1);
  EXPECT_FALSE(chooser->hidden);
  advance(0.11);
  EXPECT_TRUE(chooser->hidden);
  EXPECT_TRUE(reports->pairs.empty());
  EXPECT_EQ(chooser->pickerContainer()->frame().origin.y, chooser->frame().size.height);
}

// From version 9 on the picker is 110 high, before that 162, and an empty version counts as old.
// "10.3.3" guards against comparing as text, where "10" sorts before "9". The container adds 40,
// for example 110 + 40 = 150, and sits on the bottom edge.
TEST_F(CityChooseTest, PickerHeightFollowsTheSystemVersion) {
  struct Case {
    const char* version;
    double height;
  } cases[] = {{"8.4", 162}, {"9.0", 110}, {"10.3.3", 110}, {"", 162}};
  for (const auto& c : cases) {
    platform::Device::current().systemVersion = c.version;
    make();
    EXPECT_EQ(chooser->cityPicker()->frame().size.height, c.height) << c.version;
    EXPECT_EQ(chooser->pickerContainer()->frame().size.height, c.height + 40) << c.version;
    EXPECT_EQ(chooser->pickerContainer()->frame().origin.y, uikit::Screen::height() - c.height - 40) << c.version;
  }
}

// Without rows there is nothing to fall back to, so the given pair is kept and reported as it is:
// 浙江 and 杭州 survive here, while a filled list would replace them. Two empty strings still become
// 北京市 twice.
TEST_F(CityChooseTest, AnEmptyListGivesEmptyColumnsAndReportsTheLastPair) {
  loadRegions(nlohmann::json::array());
  make();
  chooser->showProvStr("", "");
  EXPECT_EQ(chooser->cityPicker()->numberOfRows(0), 0);
  EXPECT_EQ(chooser->cityPicker()->numberOfRows(1), 0);
  chooser->dateSaveButtonAction();
  chooser->showProvStr("浙江", "杭州");
  chooser->dateSaveButtonAction();
  EXPECT_EQ(reports->pairs, (std::vector<std::pair<std::string, std::string>>{{"北京市", "北京市"}, {"浙江", "杭州"}}));
}

}  // namespace
}  // namespace qf::accountkit::ui::test
