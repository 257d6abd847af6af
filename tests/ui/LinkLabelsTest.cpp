/*
 * Checks text labels whose parts can be tapped, from computed rectangles through touch handling to
 * the callback. The link label gets its text and ranges in one call, lays them out into
 * rectangles, and reports a press to a delegate that records it. The rich label finds given texts
 * by itself and reports their index, while the mark label hands back its whole text. Time is
 * advanced by hand, because a pressed link stays highlighted for a short while.
 */
#include <gtest/gtest.h>

#include "platform/ui/TouchInjector.h"
#include "tests/ui/UiComponentsFixture.h"
#include "ui/MarkLabel.h"
#include "ui/RichLabel.h"
#include "ui/ZQRSImplifyTextLink.h"

namespace qf::ui::test {
namespace {

using uikit::Point;
using uikit::Rect;

struct Taps : ZQRSImplifyTextLinkDelegate {
  std::vector<std::string> seen;
  // Records text and start together, such as "四五六七@3", so one comparison covers both.
  void coreLabel(ZQRSImplifyTextLink&, const std::string& text, uikit::TextRange range) override {
    seen.push_back(text + "@" + std::to_string(range.location));
  }
};

// Text at 10 pt: a CJK character is 10 wide, a line 12 high (ascent 8,
// descent 2), in a 100 x 100 layout unless a case says otherwise.
class LinkLabelsTest : public UiComponentsFixture {
 public:
  std::shared_ptr<ZQRSImplifyTextLink> link = ZQRSImplifyTextLink::initWithFrame({0, 100, 375, 100});
  std::shared_ptr<Taps> taps = std::make_shared<Taps>();
  void SetUp() override {
    UiComponentsFixture::SetUp();
    link->font = uikit::Font::system(10);
    link->width = 100;
    link->limitHeight = 100;
    link->delegate = taps;
    page->view()->addSubview(link);
  }
  // A new call replaces the links of the previous one. Width and line space must be set before it,
  // since the rectangles are read straight afterwards.
  void match(const std::string& text, const std::vector<std::string>& ranges) {
    link->matchAttributedString(uikit::AttributedString(text), ranges);
  }
  std::vector<Rect> rectsOf(size_t i) const { return link->links().at(i).rects; }
  // Layout runs first so that the last drawing is current. Fills with zero alpha are skipped,
  // because they leave nothing visible.
  std::vector<Rect> highlighted() {
    link->layoutIfNeeded();
    std::vector<Rect> out;
    for (const auto& op : link->lastDrawing().operations()) {
      if (op.kind == uikit::DrawingContext::Operation::Kind::FillRect && op.state.fillColor.alpha > 0) out.push_back(op.rect);
    }
    return out;
  }
};

TEST_F(LinkLabelsTest, RectanglesComeFromTheLayout) {
  // Ranges parse with or without a space and come out sorted by start. "{8, 9}" would end at 17 in
  // a text of ten characters, so it is dropped, as is the entry that is no range.
  match("一二三四五六七八九十", {"{6, 2}", "{1,2}", "{8, 9}", "nonsense"});
  ASSERT_EQ(link->links().size(), 2u);
  EXPECT_EQ(link->links()[0].range, (uikit::TextRange{1, 2}));
  EXPECT_EQ(link->links()[0].string, "二三");
  // Range {1, 2} starts after one character of 10 and covers two, hence x 10 and width 20. The
  // height of 10 is ascent 8 plus descent 2.
  EXPECT_EQ(rectsOf(0), (std::vector<Rect>{{10, 1, 20, 10}}));
  EXPECT_EQ(rectsOf(1), (std::vector<Rect>{{60, 1, 20, 10}}));
  EXPECT_EQ(link->numberOfTotalLines(), 1);
  EXPECT_EQ(link->miniWidth(), 100);
  EXPECT_EQ(link->height(), 11);

  // Wrapped after five characters: one rectangle per line.
  link->width = 50;
  match("一二三四五六七八九十", {"{3, 4}"});
  // Characters 3 and 4 end the first line at x 30 to 50; 5 and 6 start the second at x 0, one line
  // height of 12 further down.
  EXPECT_EQ(rectsOf(0), (std::vector<Rect>{{30, 1, 20, 10}, {0, 13, 20, 10}}));
  EXPECT_EQ(link->numberOfTotalLines(), 2);
  EXPECT_EQ(link->miniWidth(), 50);
  EXPECT_EQ(link->height(), 23);
  // The point lies in the second rectangle only, yet both parts of the wrapped link light up.
  ASSERT_TRUE(uikit::TouchInjector::began(link, Point{5, 18}));
  EXPECT_TRUE(link->chageBackGround);
  EXPECT_EQ(highlighted(), (std::vector<Rect>{{30, 1, 20, 10}, {0, 13, 20, 10}}));
  // The finger lifts far outside the link and the tap still counts, because the link is chosen
  // when the touch begins.
  ASSERT_TRUE(uikit::TouchInjector::ended(link, Point{300, 90}));
  EXPECT_EQ(taps->seen, std::vector<std::string>{"四五六七@3"});
  advance(0.19);
  EXPECT_TRUE(link->chageBackGround);
  advance(0.01);
  EXPECT_FALSE(link->chageBackGround);
  EXPECT_TRUE(highlighted().empty());
}

TEST_F(LinkLabelsTest, HitsAreStrictAndTestedFromTheTop) {
  link->lineSpace = 0;
  match("ab联系客服", {"{2, 4}"});
  // y = line space - descent: above the label's top.
  ASSERT_EQ(rectsOf(0), (std::vector<Rect>{{10, -2, 40, 10}}));
  struct Case {
    Point at;
    bool hit;
  };
  // The two Latin letters are 5 wide each, so the link spans x 10 to 50, and points exactly on
  // those edges miss. Vertically y 9 hits although the rectangle ends at 8, while 0 and 10 miss:
  // the height of 10 is measured from the label's top, edges excluded.
  for (const auto& c : {Case{{11, 9}, true}, Case{{10, 5}, false}, Case{{50, 5}, false}, Case{{20, 10}, false},
                        Case{{20, 0}, false}, Case{{5, 5}, false}}) {
    SCOPED_TRACE(std::to_string(c.at.x) + "," + std::to_string(c.at.y));
    taps->seen.clear();
    // The injector reports success for misses too, so the recorded count is what tells a hit from
    // a miss.
    ASSERT_TRUE(uikit::TouchInjector::tap(link, c.at));
    EXPECT_EQ(taps->seen.size(), c.hit ? 1u : 0u);
    // Lets the 0.2 s highlight run out before the next case.
    advance(0.2);
  }
  // A cancelled press clears at once and tells nobody.
  taps->seen.clear();
  ASSERT_TRUE(uikit::TouchInjector::began(link, Point{20, 5}));
  ASSERT_TRUE(uikit::TouchInjector::cancelled(link));
  EXPECT_FALSE(link->chageBackGround);
  EXPECT_TRUE(taps->seen.empty());
}

TEST_F(LinkLabelsTest, EmptyTextAndWidths) {
  match("abc", {});
  EXPECT_EQ(link->miniWidth(), 15);
  EXPECT_EQ(link->height(), 11);
  // Empty text has no lines and no width but keeps the height of a single line, and a range
  // reaching past its end makes no link.
  match("", {"{0, 1}"});
  EXPECT_EQ(link->numberOfTotalLines(), 0);
  EXPECT_EQ(link->miniWidth(), 0);
  EXPECT_EQ(link->height(), 11);
  EXPECT_TRUE(link->links().empty());
}

TEST_F(LinkLabelsTest, RichLabelMarksFirstOccurrencesAndFindsThemWhereverAligned) {
  auto rich = RichLabel::initWithFrame({0, 300, 200, 40});
  rich->font = uikit::Font::system(10);
  page->view()->addSubview(rich);
  rich->setAttributedText(uikit::AttributedString("同意《协议》和《协议》"));
  std::vector<int> tapped;
  // The callback gets the position in the list passed here, so 1 is reported even though the first
  // text is not found. The phrase starts at characters 2 and 7; x 35 falls in the first occurrence
  // and x 95 in the second, which is not linked.
  rich->openTapOnTexts({"不存在", "《协议》"}, [&](int i) { tapped.push_back(i); });
  // The line is 110 wide and centred vertically (y 16 to 28).
  struct Case {
    uikit::TextAlignment alignment;
    double shift;
  };
  // The shift is the free space left of a 110 wide line in a 200 wide label: (200 - 110) / 2 = 45
  // centred, 90 at the right.
  for (const auto& c : {Case{uikit::TextAlignment::Natural, 0}, Case{uikit::TextAlignment::Center, 45},
                        Case{uikit::TextAlignment::Right, 90}}) {
    tapped.clear();
    rich->textAlignment = c.alignment;
    ASSERT_TRUE(uikit::TouchInjector::tap(rich, Point{c.shift + 35, 20}));
    ASSERT_TRUE(uikit::TouchInjector::tap(rich, Point{c.shift + 95, 20}));
    ASSERT_TRUE(uikit::TouchInjector::tap(rich, Point{c.shift + 35, 30}));
    EXPECT_EQ(tapped, std::vector<int>{1}) << c.shift;
  }
  EXPECT_FALSE(rich->textAttributesAtPoint({0, 35}));
}

// A contract line is read and worked through the screen, as a script does:
// the dump shows the text the label draws itself and its links, and a tap
// on a link's text presses that link where it is drawn, wrapped or not.
TEST_F(LinkLabelsTest, TheScreenShowsTheLinksOfALineAndATapOnOnePressesIt) {
  link->setText("同意相关协议");  // what a page shows before its contracts come
  link->width = 50;
  // Five characters fit on a line, so the first link ends line one and the second runs from line
  // two into line three.
  match("同意《甲》和《乙协议》", {"{2, 3}", "{6, 5}"});
  EXPECT_NE(ScreenDriver::dump().find("<ZQRSImplifyTextLink> (0,100,375,100) text=\"同意《甲》和《乙协议》\" "
                                      "links=[\"《甲》\",\"《乙协议》\"]"),
            std::string::npos)
      << ScreenDriver::dump();
  EXPECT_FALSE(shows("同意相关协议"));
  ASSERT_TRUE(ScreenDriver::tap("《乙协议》"));
  advance(ZQRSImplifyTextLink::kHighlightSeconds);
  ASSERT_TRUE(ScreenDriver::tap("《甲》"));
  EXPECT_EQ(taps->seen, (std::vector<std::string>{"《乙协议》@6", "《甲》@2"}));

  // A rich label's links, however the label aligns its text.
  auto rich = RichLabel::initWithFrame({0, 300, 200, 40});
  rich->font = uikit::Font::system(10);
  page->view()->addSubview(rich);
  rich->setAttributedText(uikit::AttributedString("同意《协议》和《规则》"));
  std::vector<int> tapped;
  rich->openTapOnTexts({"《规则》", "《协议》"}, [&](int i) { tapped.push_back(i); });
  for (auto alignment : {uikit::TextAlignment::Natural, uikit::TextAlignment::Center, uikit::TextAlignment::Right}) {
    tapped.clear();
    rich->textAlignment = alignment;
    ASSERT_TRUE(ScreenDriver::tap("《协议》"));
    ASSERT_TRUE(ScreenDriver::tap("《规则》"));
    // Indexes follow the list given above, not the order in the text, so tapping the earlier
    // phrase first yields 1, then 0.
    EXPECT_EQ(tapped, (std::vector<int>{1, 0})) << static_cast<int>(alignment);
  }
}

TEST_F(LinkLabelsTest, MarkLabelsAreUnderlinedAndHandBackTheirText) {
  std::string got;
  auto mark = MarkLabel::initWithLocation({10, 400}, "400-000-0000", uikit::Color::rgb(189, 189, 189),
                                          [&](const std::string& text) { got = text; });
  page->view()->addSubview(mark);
  EXPECT_EQ(mark->frame(), (Rect{10, 400, 90, 18}));
  mark->layoutIfNeeded();
  ASSERT_EQ(mark->subviews().size(), 1u);
  // The underline is a one-point subview on the bottom row of the 18 high label, hence y 17.
  EXPECT_EQ(mark->subviews()[0]->frame(), (Rect{0, 17, 90, 1}));
  ASSERT_TRUE(ScreenDriver::tap("400-000-0000"));
  EXPECT_EQ(got, "400-000-0000");

  auto plain = MarkLabel::initWithFrame({0, 450, 100, 16}, uikit::Color::black(), false, nullptr);
  plain->setText("无下划线");
  page->view()->addSubview(plain);
  EXPECT_TRUE(plain->subviews().empty());
  EXPECT_EQ(plain->frame().height(), 16);
  // This label was given a null callback, and a tap on it must still go through.
  ASSERT_TRUE(ScreenDriver::tap("无下划线"));
}

}  // namespace
}  // namespace qf::ui::test
