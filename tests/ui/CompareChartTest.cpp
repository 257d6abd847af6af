/*
 * Builds the compare chart from hand-made models on a 414-point screen and checks its labels,
 * grid, lines and tags by exact geometry. The fixture's info() makes the model, and chart() hands
 * it to a view, builds the view, adds it to the page and lays it out, after which the tests read
 * labels, layers and series() back. Further tests cover cut, empty and unreadable series, scales
 * that cannot be used, and the tag view by itself.
 */
#include <gtest/gtest.h>

#include "platform/runtime/Device.h"
#include "platform/ui/Screen.h"
#include "tests/ui/ChartTestSupport.h"
#include "tests/ui/UiComponentsFixture.h"
#include "ui/ZQRCompareChartView.h"

namespace qf::ui {
namespace {

using namespace test;  // the chart readers

// The values stay JSON, so one list can mix numbers and texts, as {"1", 10, -1} does below.
wealth::ZQRSingleYield series(std::string name, std::string color, nlohmann::json values) {
  wealth::ZQRSingleYield s;
  s.name = std::move(name);
  s.color = std::move(color);
  s.list = std::move(values);
  return s;
}

class CompareChartTest : public test::UiComponentsFixture {
 protected:
  // The screen is chosen before Screen::bounds() is read, and both frames are then set from it.
  // The expected positions depend on the 414-point width.
  void SetUp() override {
    UiComponentsFixture::SetUp();
    platform::Device::current().selectScreen(platform::Device::ScreenSize::Large414x736);
    window->setFrame(uikit::Screen::bounds());
    page->view()->setFrame(uikit::Screen::bounds());
  }
  // The default scale of 0 to 8 over the 160-point plot gives 20 points a unit, so a value v lies
  // at y = 160 - 20 * v.
  static std::shared_ptr<wealth::ZQRCurrentCompareYieldInfo> info(std::vector<wealth::ZQRSingleYield> yields,
                                                                  std::string minY = "0", std::string maxY = "8") {
    auto model = std::make_shared<wealth::ZQRCurrentCompareYieldInfo>();
    model->title = "收益对比";
    model->minY = std::move(minY);
    model->maxY = std::move(maxY);
    model->labelList = {"1月", "2月", "3月", "4月"};
    model->yieldList = std::move(yields);
    return model;
  }
  std::shared_ptr<ZQRCompareChartView> chart(std::shared_ptr<wealth::ZQRCurrentCompareYieldInfo> model) {
    auto c = std::make_shared<ZQRCompareChartView>(uikit::Rect{0, 160, uikit::Screen::width(), 260});
    // The model goes in before createUI(), which builds nothing without one.
    c->setModelYield(std::move(model));
    c->createUI();
    page->view()->addSubview(c);
    window->layoutIfNeeded();
    return c;
  }
  // The tag frames in the chart, by the series that have one.
  static std::vector<uikit::Rect> tagFrames(const ZQRCompareChartView& c) {
    // Series without a tag are passed over, so positions here match series() only if each one has
    // a tag.
    std::vector<uikit::Rect> out;
    for (const auto& s : c.series())
      if (s.tag) out.push_back(s.tag->frame());
    return out;
  }
};

TEST_F(CompareChartTest, DrawsTheWorkedExample) {
  auto c = chart(info({series("活期", "#2591FF", {2, 4, 3, 5}), series("银行", "FF0000", {"1", 10, -1})}));
  EXPECT_EQ(c->conutX, 5);
  EXPECT_EQ(c->backgroundColor, uikit::Color::white());
  auto texts = textsOf(labelsIn(*c));
  EXPECT_EQ(texts, (std::vector<std::string>{"收益对比", "8.0%", "6.0%", "4.0%", "2.0%", "0.0%", "1月", "2月", "3月",
                                              "4月", "..."}));
  const auto labels = labelsIn(*c);
  EXPECT_EQ(labels[2]->frame(), (uikit::Rect{0, 89, 35, 10}));  // "6.0%" on the third line
  std::vector<uikit::Rect> columns;
  // Index 0 is the title and 1 to 5 are the scale, so the column labels start at 6. Each is
  // centred on its vertical: 2 + 72 / 2 = 38.
  for (size_t i = 6; i < labels.size(); ++i) columns.push_back(labels[i]->frame());
  EXPECT_EQ(columns, (std::vector<uikit::Rect>{
                         {2, 222, 72, 11}, {92, 222, 72, 11}, {182, 222, 72, 11}, {272, 222, 72, 11}, {362, 222, 72, 11}}));

  // Grid: nine rows 20 apart, the last in the axis colour; five columns 90 apart.
  std::vector<double> rows, verticals;
  for (const auto& l : c->layer()->sublayers()) {
    if (l->frame.height() == 0.5) rows.push_back(l->frame.y());
    if (l->frame.width() == 0.5 && l->frame.height() == 160) verticals.push_back(l->frame.x());
  }
  EXPECT_EQ(rows, (std::vector<double>{54, 74, 94, 114, 134, 154, 174, 194, 214}));
  EXPECT_EQ(verticals, (std::vector<double>{38, 128, 218, 308, 398}));

  ASSERT_EQ(c->series().size(), 2u);
  auto first = c->series()[0].line;
  EXPECT_EQ(first->frame, (uikit::Rect{38, 54, 360, 160}));
  // The first series is drawn as steps, each value held for one column: 2 gives y = 120 from x = 0
  // to 90, then the line jumps to 80 for 4.
  EXPECT_EQ(runsOf(first->path), (std::vector<PathRun>{{{0, 120}, {90, 120}, {90, 80}, {180, 80}, {180, 100},
                                                         {270, 100}, {270, 60}, {360, 60}}}));
  EXPECT_EQ(first->strokeColor, uikit::Color::rgb(0x25, 0x91, 0xFF));
  // The second series joins its points directly. 10 and -1 lie outside the scale and are held to
  // its ends, y = 0 and y = 160.
  EXPECT_EQ(runsOf(c->series()[1].line->path), (std::vector<PathRun>{{{0, 140}, {90, 0}, {180, 160}}}));

  auto tags = tagFrames(*c);
  ASSERT_EQ(tags.size(), 2u);
  // The tag's bottom right corner sits on the end of its line: 38 + 360 = 398 and 54 + 60 = 114.
  EXPECT_EQ(tags[0].maxX(), 398);
  EXPECT_EQ(tags[0].maxY(), 114);
  EXPECT_EQ(tags[1].maxY(), 214);
  EXPECT_EQ(c->series()[1].tag->backClor(), uikit::Color::rgb(255, 0, 0));

  // The first series draws in over 1 s and its tag shows after it; the others at once.
  ASSERT_TRUE(first->animationForKey("strokeEnd"));
  EXPECT_EQ(first->animationForKey("strokeEnd")->duration, 1);
  EXPECT_FALSE(c->series()[1].line->animationForKey("strokeEnd"));
  EXPECT_TRUE(c->series()[0].tag->hidden);
  EXPECT_FALSE(c->series()[1].tag->hidden);
  advance(0.99);
  EXPECT_TRUE(c->series()[0].tag->hidden);
  advance(0.02);
  EXPECT_FALSE(c->series()[0].tag->hidden);
  EXPECT_TRUE(shows("活期"));
}

TEST_F(CompareChartTest, SeriesAreCutEmptyOnesSkippedAndColoursRead) {
  auto c = chart(info({series("a", "0X2591ff", {1, 2, 3, 4, 5, 6, 7}), series("b", "2591FF", nlohmann::json::array()),
                       series("c", "#2591F", {"x", 4})}));
  // The empty series keeps its place, so series() still lines up with the model's list.
  ASSERT_EQ(c->series().size(), 3u);
  // Seven values, five columns: cut to five.
  auto runs = runsOf(c->series()[0].line->path);
  ASSERT_EQ(runs.size(), 1u);
  // The fifth value, 5, gives y = 60, and its step ends at 5 * 90 = 450.
  EXPECT_EQ(runs[0].back(), (uikit::Point{450, 60}));
  EXPECT_EQ(c->series()[0].line->strokeColor, uikit::Color::rgb(0x25, 0x91, 0xFF));
  EXPECT_FALSE(c->series()[1].line);
  EXPECT_FALSE(c->series()[1].tag);
  // Five digits give a clear line; a text that is not a number plots as 0.
  EXPECT_EQ(c->series()[2].line->strokeColor, uikit::Color::clear());
  EXPECT_EQ(runsOf(c->series()[2].line->path), (std::vector<PathRun>{{{0, 160}, {90, 80}}}));
  EXPECT_EQ(tagFrames(*c).size(), 2u);
}

TEST_F(CompareChartTest, WithoutAScaleOrLabelsOnlyTheGridIsDrawn) {
  struct Case {
    const char* name;
    const char* minY;
    const char* maxY;
    size_t valueLabels;
  } cases[] = {{"equal bounds", "4", "4", 5}, {"reversed", "8", "0", 5}, {"not a number", "0", "8%", 0},
               {"huge", "-1e400", "8", 0}};
  for (const auto& k : cases) {
    auto c = chart(info({series("a", "2591FF", {1, 2})}, k.minY, k.maxY));
    EXPECT_TRUE(c->series().empty()) << k.name;
    // The sum is the title, the scale labels and five column labels. Bounds that parse are still
    // labelled even when equal or reversed; a bound that does not parse removes the scale labels.
    EXPECT_EQ(labelsIn(*c).size(), 1 + k.valueLabels + 5) << k.name;
  }
  auto bare = info({series("a", "2591FF", {1, 2})});
  bare->labelList.clear();
  auto c = chart(bare);
  EXPECT_TRUE(c->series().empty());
  EXPECT_EQ(textsOf(labelsIn(*c)).back(), "...");
  EXPECT_EQ(labelsIn(*c).back()->frame().midX(), 38);

  // No model: nothing is built; building twice builds once.
  auto empty = std::make_shared<ZQRCompareChartView>(uikit::Rect{0, 0, 414, 260});
  empty->createUI();
  EXPECT_TRUE(empty->subviews().empty());
  auto once = chart(info({series("a", "2591FF", {1, 2})}));
  const size_t views = once->subviews().size();
  once->createUI();
  EXPECT_EQ(once->subviews().size(), views);
}

TEST_F(CompareChartTest, TagIsARoundedBoxWithATailAtTheRight) {
  auto tag = std::make_shared<ZQRDrewingView>();
  page->view()->addSubview(tag);
  window->layoutIfNeeded();
  EXPECT_TRUE(tag->lastDrawing().operations().empty());  // no title yet
  tag->setTitleName("货币基金");
  tag->setTitleName("定期");  // replaces the label
  EXPECT_EQ(labelsIn(*tag).size(), 1u);
  EXPECT_EQ(tag->frame().size, (uikit::Size{28, 22}));  // two 9 pt characters, + 10
  window->layoutIfNeeded();
  const auto& ops = tag->lastDrawing().operations();
  ASSERT_EQ(ops.size(), 2u);
  EXPECT_EQ(ops[0].kind, uikit::DrawingContext::Operation::Kind::Fill);
  EXPECT_EQ(ops[0].state.fillColor, uikit::Color::rgb(255, 0, 0));  // red without a colour
  using E = uikit::PathElement;
  const double w = 28, h = 22;
  // The box is 17 high, and the last 5 points belong to the tail, whose tip is the bottom right
  // corner (28, 22).
  EXPECT_EQ(ops[0].path, (std::vector<E>{E::moveTo({0, 5}), E::arcToPoint({0, 0}, {5, 0}, 5),
                                          E::arcToPoint({w, 0}, {w, 5}, 5), E::lineTo({w, h}),
                                          E::lineTo({w - 10, h - 5}), E::arcToPoint({0, h - 5}, {0, h - 10}, 5),
                                          E::close()}));
  EXPECT_EQ(ops[1].kind, uikit::DrawingContext::Operation::Kind::Stroke);
  // The outline is still recorded as a stroke, but fully transparent.
  EXPECT_EQ(ops[1].state.strokeColor.alpha, 0);
  tag->setBackClor(uikit::Color::rgb(0x25, 0x91, 0xFF));
  window->layoutIfNeeded();
  EXPECT_EQ(tag->lastDrawing().operations().at(0).state.fillColor, uikit::Color::rgb(0x25, 0x91, 0xFF));
}

}  // namespace
}  // namespace qf::ui
