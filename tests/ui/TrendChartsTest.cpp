/*
 * Checks the geometry and label texts of two rate charts, a broken line and a histogram, against
 * coordinates worked out by hand. Models are built from plain strings by small helpers, handed to
 * a chart that already sits on the fixture's page, and the resulting layers, paths and labels are
 * read back. The line chart takes its bounds and points in one model and may be given another. The
 * histogram draws at its first non-empty list, so its maximum and minimum have to be set before
 * that list.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "platform/runtime/Device.h"
#include "platform/ui/GradientLayer.h"
#include "platform/ui/Screen.h"
#include "tests/support/runtime/ScopedTimeZone.h"
#include "tests/ui/ChartTestSupport.h"
#include "tests/ui/UiComponentsFixture.h"
#include "ui/ZQRBrokenLine.h"
#include "ui/ZQRHistogramView.h"

namespace qf::ui {
namespace {

using namespace test;  // the chart readers

// The day is "MM-dd" and the year is fixed. Noon is chosen so that a zone far enough behind the
// server's still falls on the previous date, which the time zone test relies on.
wealth::ZQRCurrentannualRates ratePoint(const std::string& rate, const std::string& day) {
  wealth::ZQRCurrentannualRates r;
  r.baseAnnualRate = rate;
  r.date = model::ZQRNetworkModel::impl_dateString("2026-" + day + " 12:00:00");
  return r;
}

wealth::ZQRCurrentannualRates step(int64_t days, const std::string& rate) {
  wealth::ZQRCurrentannualRates r;
  r.daysStart = days;
  r.annualRate = rate;
  return r;
}

class TrendChartsTest : public test::UiComponentsFixture {
 protected:
  std::shared_ptr<ZQRBrokenLine> brokenLine() {
    auto chart = ZQRBrokenLine::initWithFrame(uikit::Rect{0, 45, uikit::Screen::width(), 277});
    page->view()->addSubview(chart);
    return chart;
  }
  // The bounds stay strings, so a test can pass text that is not a number. Dates are made up from
  // the position in the list, starting at 1 May.
  static std::shared_ptr<wealth::ZQRProjecCurrentModel> trend(std::string min, std::string max,
                                                              std::vector<std::string> rates) {
    auto model = std::make_shared<wealth::ZQRProjecCurrentModel>();
    model->minYBaseAnnualRates = std::move(min);
    model->maxYBaseAnnualRates = std::move(max);
    std::vector<wealth::ZQRCurrentannualRates> points;
    for (size_t i = 0; i < rates.size(); ++i) {
      char day[32];
      // Months are cut to 28 days so that each generated date exists: index 7 gives 05-08, index
      // 27 gives 05-28 and index 28 gives 06-01.
      std::snprintf(day, sizeof day, "%02zu-%02zu", 5 + i / 28, 1 + i % 28);
      points.push_back(ratePoint(rates[i], day));
    }
    model->baseAnnualRates = points;
    return model;
  }
  std::shared_ptr<ZQRHistogramView> histogram() {
    auto chart = ZQRHistogramView::initWithFrame(uikit::Rect{0, 55, uikit::Screen::width(), 277});
    page->view()->addSubview(chart);
    return chart;
  }
  // A cover hides the upper part of the gradient band, so a taller cover means a shorter visible
  // column: column = band height - cover height.
  static std::vector<double> coverHeights(const ZQRHistogramView& h) {
    std::vector<double> out;
    for (const auto& c : h.covers()) out.push_back(c->frame.height());
    return out;
  }
};

TEST_F(TrendChartsTest, BrokenLineDrawsTheWorkedExample) {
  auto chart = brokenLine();
  // The empty grid first: placeholders, rows every 37 pt and ticks every quarter.
  EXPECT_EQ(textsOf(chart->arrLaelShouyi()), std::vector<std::string>(6, "3.95%"));
  EXPECT_EQ(textsOf(chart->arrlabel()), std::vector<std::string>(5, "05-16"));
  EXPECT_EQ(chart->conutNumber, 5);
  auto grid = chart->gridLayer();
  EXPECT_EQ(grid->frame, (uikit::Rect{55, 20, 300, 186}));
  // The order of the runs matters to the two loops below: five horizontal rows come first, then
  // five vertical lines.
  auto runs = runsOf(grid->path);
  ASSERT_EQ(runs.size(), 10u);
  // The rows stop at 148. The sixth line, at 185, is the separate axis layer checked below.
  for (int i = 0; i < 5; ++i) EXPECT_EQ(runs[i], (PathRun{{0, 37.0 * i}, {300, 37.0 * i}})) << i;
  for (int u = 0; u < 5; ++u) EXPECT_EQ(runs[5 + u], (PathRun{{75.0 * u + 0.5, 0}, {75.0 * u + 0.5, 185}})) << u;
  auto axis = grid->sublayers().at(0);
  EXPECT_EQ(axis->frame, (uikit::Rect{0, 185, 300, 1}));
  for (int u = 0; u < 5; ++u) EXPECT_EQ(axis->sublayers().at(u)->frame, (uikit::Rect{75.0 * u, 0, 1, 4}));
  EXPECT_EQ(chart->arrLaelShouyi()[2]->frame(), (uikit::Rect{0, 89, 48, 13}));

  // Out-of-range rates are included on purpose: 4.5 is pulled down to the maximum 4.0 and 2.0 up
  // to the minimum 3.0. Five points leave four gaps, so the spacing is 300 / 4 = 75.
  chart->setModel(trend("3.00", "4.00", {"3.0", "3.5", "4.5", "3.25", "2.0"}));
  EXPECT_EQ(chart->pointSpacing, 75);
  EXPECT_EQ(chart->arrValue(), (std::vector<double>{3.0, 3.5, 4.0, 3.25, 3.0}));
  // y = 186 * (max - rate) / (max - min), growing downwards. With bounds 3 and 4, 3.5 gives 93,
  // 3.25 gives 139.5, and the maximum lands on 0.
  const PathRun points{{0, 186}, {75, 93}, {150, 0}, {225, 139.5}, {300, 186}};
  auto area = chart->areaLayer();
  ASSERT_TRUE(area);
  EXPECT_EQ(chart->layer()->sublayers().front(), area);  // the lowest layer
  EXPECT_EQ(area->frame, (uikit::Rect{55, 20, 300, 186}));
  auto outline = std::dynamic_pointer_cast<uikit::ShapeLayer>(area->mask());
  ASSERT_TRUE(outline);
  // The mask starts and ends on the floor of the plot so that it encloses the area under the line.
  // The first and last rates are at the minimum here, which is why both corners occur twice in a
  // row.
  PathRun expectedOutline{{0, 186}};
  expectedOutline.insert(expectedOutline.end(), points.begin(), points.end());
  expectedOutline.push_back({300, 186});
  EXPECT_EQ(runsOf(outline->path), std::vector<PathRun>{expectedOutline});

  auto line = chart->lineLayer();
  ASSERT_TRUE(line);
  EXPECT_EQ(line->lineWidth, 1);
  std::vector<PathRun> segments;
  // Each pair of neighbours is a run of its own, so five points give four separate runs and not
  // one long one.
  for (size_t i = 0; i + 1 < points.size(); ++i) segments.push_back({points[i], points[i + 1]});
  EXPECT_EQ(runsOf(line->path), segments);

  // Six labels split the range into five steps from the maximum down: (4.00 - 3.00) / 5 = 0.20
  // each.
  EXPECT_EQ(textsOf(chart->arrLaelShouyi()),
            (std::vector<std::string>{"4.00%", "3.80%", "3.60%", "3.40%", "3.20%", "3.00%"}));
  // Dates go on every seventh point. Five points only reach index 0, so the other four labels keep
  // their placeholder.
  EXPECT_EQ(textsOf(chart->arrlabel()), (std::vector<std::string>{"05-01", "05-16", "05-16", "05-16", "05-16"}));
  std::vector<double> xs;
  for (const auto& l : chart->arrlabel()) xs.push_back(l->frame().x());
  EXPECT_EQ(xs, (std::vector<double>{43, 118, 193, 268, 343}));
}

TEST_F(TrendChartsTest, BrokenLineLabelsEverySeventhDayAndReplacesAnEarlierModel) {
  // The server's days, on a phone whose zone is a day behind at that hour.
  qf::testing::ScopedTimeZone zone("America/Los_Angeles");
  auto chart = brokenLine();
  // 36 points have 35 gaps and reach indices 0, 7, 14, 21 and 28. Index 35 is a multiple of seven
  // too, but there are only five labels.
  std::vector<std::string> rates(36, "3.5");
  chart->setModel(trend("3", "4", rates));
  // Days 1, 8, 15, 22 of May, then the 29th point (index 28) is 1 June.
  EXPECT_EQ(textsOf(chart->arrlabel()), (std::vector<std::string>{"05-01", "05-08", "05-15", "05-22", "06-01"}));
  EXPECT_EQ(chart->pointSpacing, 300.0 / 35);

  // A shorter second model has to undo the first: labels it does not reach return to the
  // placeholder instead of keeping 05-08 and later, and the old gradient layer is removed before
  // the new one goes in.
  chart->setModel(trend("1", "2", {"1.5", "2"}));
  EXPECT_EQ(textsOf(chart->arrlabel()), (std::vector<std::string>{"05-01", "05-16", "05-16", "05-16", "05-16"}));
  EXPECT_EQ(textsOf(chart->arrLaelShouyi()).front(), "2.00%");
  EXPECT_EQ(sublayersOf<uikit::GradientLayer>(*chart->layer()).size(), 1u);
  // Two points span the full width. 1.5 is halfway between 1 and 2, so it sits at 186 / 2 = 93.
  EXPECT_EQ(runsOf(chart->lineLayer()->path), (std::vector<PathRun>{{{0, 93}, {300, 0}}}));
}

TEST_F(TrendChartsTest, BrokenLineWithoutAUsableRangeOrPointsDrawsNoLine) {
  // A line needs two points and a maximum above the minimum, since both the spacing and the scale
  // are divisions. The rate labels are filled whenever both bounds parse, even if equal or
  // reversed; otherwise the placeholders stay. Date labels do not depend on the bounds.
  struct Case {
    const char* name;
    const char* min;
    const char* max;
    std::vector<std::string> rates;
    const char* topLabel;
  } cases[] = {
      {"one point", "3", "4", {"3.5"}, "4.00%"},
      {"equal bounds", "3", "3", {"3", "3"}, "3.00%"},
      {"reversed bounds", "4", "3", {"3", "4"}, "3.00%"},
      {"bound not a number", "3", "4%", {"3", "4"}, "3.95%"},
      {"empty bound", "", "4", {"3", "4"}, "3.95%"},
  };
  for (const auto& k : cases) {
    // A new chart for each case, because labels left by an earlier model could hide a failure to
    // set them.
    auto chart = brokenLine();
    chart->setModel(trend(k.min, k.max, k.rates));
    EXPECT_FALSE(chart->areaLayer()) << k.name;
    EXPECT_FALSE(chart->lineLayer()) << k.name;
    EXPECT_EQ(sublayersOf<uikit::GradientLayer>(*chart->layer()).size(), 0u) << k.name;
    EXPECT_EQ(chart->arrLaelShouyi().front()->text(), k.topLabel) << k.name;
    EXPECT_EQ(chart->arrlabel().front()->text(), "05-01") << k.name;
  }
  // Rates that are not numbers plot as 0, clamped to the bottom.
  auto chart = brokenLine();
  // "1e400" is numeric in form but too large for a double, and is treated like "abc".
  chart->setModel(trend("3", "4", {"abc", "1e400", "3.5"}));
  EXPECT_EQ(chart->arrValue(), (std::vector<double>{3, 3, 3.5}));
  // No rate list: the empty grid stays.
  auto none = brokenLine();
  auto model = std::make_shared<wealth::ZQRProjecCurrentModel>();
  none->setModel(model);
  none->setModel(nullptr);
  EXPECT_EQ(textsOf(none->arrLaelShouyi()), std::vector<std::string>(6, "3.95%"));
}

TEST_F(TrendChartsTest, HistogramDrawsTheWorkedExample) {
  auto chart = histogram();
  EXPECT_TRUE(chart->covers().empty());
  EXPECT_EQ(chart->conutNumber, 9);
  EXPECT_EQ(chart->btn()->frame(), (uikit::Rect{307, 246.5, 50, 16.5}));
  EXPECT_EQ(chart->btn()->currentTitle(), "推演说明");
  // Both bounds come before the data, because the columns are computed while the list is being
  // set.
  chart->setMaxValue("8");
  chart->setMinValue("4");
  chart->setArrData(std::vector{step(1, "4"), step(8, "5"), step(31, "6"), step(91, "8"), step(181, "9")});
  window->layoutIfNeeded();

  EXPECT_EQ(chart->conutNumber, 5);
  // Column height is 50 + 100 * (rate - min) / (max - min). With 4 and 8, rate 5 gives 75, and the
  // cover is 187 - 75 = 112. Rate 9 lies above the maximum and is not clamped to it: 175, cover
  // 12.
  EXPECT_EQ(coverHeights(*chart), (std::vector<double>{137, 112, 87, 37, 12}));
  std::vector<double> columns;
  for (double h : coverHeights(*chart)) columns.push_back(ZQRHistogramView::kBandHeight - h);
  EXPECT_EQ(columns, (std::vector<double>{50, 75, 100, 150, 175}));
  // The band is 335 wide, so five columns are 335 / 5 = 67 each; the cover's x is relative to the
  // band, not to the chart.
  EXPECT_EQ(chart->covers()[1]->frame, (uikit::Rect{67, 0, 67, 112}));

  std::vector<double> dayXs;
  for (const auto& l : chart->dayLabels()) {
    dayXs.push_back(l->frame().x());
    EXPECT_EQ(l->frame().y(), 213);
  }
  EXPECT_EQ(dayXs, (std::vector<double>{20, 87, 154, 221, 288}));
  EXPECT_EQ(textsOf(chart->dayLabels()), (std::vector<std::string>{"1天", "8天", "31天", "91天", "181天"}));
  EXPECT_EQ(chart->rateLabels()[0]->text(), "4%");
  // The rate label follows the column's top: its y is the cover's height less 3, so 134 for the
  // first column.
  for (size_t i = 0; i < 5; ++i) EXPECT_EQ(chart->rateLabels()[i]->frame().y(), coverHeights(*chart)[i] - 3);

  auto band = chart->gradientlay();
  EXPECT_EQ(chart->layer()->sublayers().front(), band);
  EXPECT_EQ(band->frame, (uikit::Rect{20, 15, 335, 187}));
  auto axis = band->sublayers().at(0);
  std::vector<double> ticks;
  for (const auto& t : axis->sublayers()) ticks.push_back(t->frame.x());
  // Five columns need six ticks, one at each boundary 67 * i, shifted left by half a point.
  EXPECT_EQ(ticks, (std::vector<double>{-0.5, 66.5, 133.5, 200.5, 267.5, 334.5}));
  auto grid = sublayersOf<uikit::ShapeLayer>(*chart->layer());
  ASSERT_EQ(grid.size(), 1u);
  EXPECT_EQ(runsOf(grid[0]->path).size(), 7u);

  // Drawn once: a second list and a range set afterwards change nothing.
  chart->setArrData(std::vector{step(1, "1")});
  chart->setMaxValue("100");
  chart->setMinValue("0");
  EXPECT_EQ(coverHeights(*chart), (std::vector<double>{137, 112, 87, 37, 12}));
  EXPECT_EQ(chart->dayLabels().size(), 5u);
}

TEST_F(TrendChartsTest, HistogramWithoutARangeDrawsEqualColumns) {
  // The pairs are missing, equal, reversed and unreadable bounds. The 150 expected below is the
  // cover, so each visible column is 187 - 150 = 37 high, whatever its rate.
  for (auto [max, min] : {std::pair{"", ""}, {"4", "4"}, {"4", "8"}, {"x", "4"}}) {
    auto chart = histogram();
    chart->setMaxValue(max);
    chart->setMinValue(min);
    chart->setArrData(std::vector{step(1, "4"), step(8, "9")});
    EXPECT_EQ(coverHeights(*chart), (std::vector<double>{150, 150})) << max << "/" << min;
  }
  // An empty list draws nothing and does not use up the first drawing.
  auto chart = histogram();
  chart->setArrData(std::vector<wealth::ZQRCurrentannualRates>{});
  chart->setArrData(std::nullopt);
  EXPECT_FALSE(chart->gradientlay());
  chart->setMaxValue("1");
  chart->setMinValue("0");
  // Zero equals the minimum here, so the first column gets the base height 50 and its cover is 187
  // - 50 = 137. The huge rate would push its cover far below zero; the height has to stay finite
  // and no lower than -10000.
  chart->setArrData(std::vector{step(1, "junk"), step(2, "1000000000000000000000000000000000000000")});
  ASSERT_EQ(chart->covers().size(), 2u);
  EXPECT_EQ(coverHeights(*chart)[0], 137);  // junk reads as 0
  EXPECT_TRUE(std::isfinite(coverHeights(*chart)[1]));
  EXPECT_GE(coverHeights(*chart)[1], -10000);
}

}  // namespace
}  // namespace qf::ui
