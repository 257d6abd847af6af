/*
 * Checks the tappable row of the Mine pages: its pressed colour, its click, the placing of its
 * parts and its behaviour when dragged. Rows made by the fixture sit in a bare page and append
 * their tag to `clicks`; the drag test takes a row from the real about page, since it needs a
 * scroll view around it. Touches are injected in stages, and advance() moves time on between them,
 * so states that last only for a moment can be examined.
 */
#include <gtest/gtest.h>

#include <vector>

#include "features/mine/ZQRAboutVc.h"
#include "features/mine/base/ItemView.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/Switch.h"
#include "platform/ui/TouchInjector.h"
#include "tests/features/mine/MinePageFixture.h"

namespace qf::mine::test {
namespace {

using uikit::Color;
using uikit::Rect;
using uikit::TouchInjector;

const Color kPressed = Color::rgb(230, 230, 230);

class ItemViewTest : public MinePageFixture {
 protected:
  std::shared_ptr<shell::ZQRBaseViewController> page = std::make_shared<shell::ZQRBaseViewController>();
  std::vector<int64_t> clicks;
  // Places the row at y 100 and adds it to the page, which a touch needs. The block captures the
  // fixture, so `clicks` shows both which row was clicked and how often.
  std::shared_ptr<ItemView> row(int64_t tag, bool arrow = true) {
    auto r = ItemView::initWithOff(100, tag, "行", arrow, [this](int64_t t) { clicks.push_back(t); });
    page->view()->addSubview(r);
    return r;
  }
  void SetUp() override {
    MinePageFixture::SetUp();
    show(page);
  }
};

// setActionStop suppresses the click and nothing else; the highlight and the later whitening are
// the same in both rounds.
TEST_F(ItemViewTest, ATapHighlightsClicksWithTheTagAndWhitensAfterAFifthOfASecond) {
  for (bool stopped : {false, true}) {
    SCOPED_TRACE(stopped);
    clicks.clear();
    auto r = row(2);
    r->setActionStop(stopped);
    ASSERT_TRUE(TouchInjector::began(r));
    EXPECT_EQ(r->backgroundColor, kPressed);
    EXPECT_TRUE(clicks.empty());
    ASSERT_TRUE(TouchInjector::ended(r));
    EXPECT_EQ(clicks, stopped ? std::vector<int64_t>{} : std::vector<int64_t>{2});
    EXPECT_EQ(r->backgroundColor, kPressed);
    // Time stands at 0.19 seconds after the touch ended, just short of the fifth; the further 0.02
    // makes it 0.21, just past it.
    advance(0.19);
    EXPECT_EQ(r->backgroundColor, kPressed);
    advance(0.02);
    EXPECT_EQ(r->backgroundColor, Color::white());
    r->removeFromSuperview();
  }
}

// The expected numbers follow from a row 375 wide and 50 high. Without an arrow the right text
// spans 155 to 355, and the arrow pushes its start 20 to the left, to 135. The arrow is 13 high
// and centred: (50 - 13) / 2 = 18.5. The line starts at 16 and runs to the edge, so it is 375 - 16
// = 359 wide, and at y 49.5 it fills the last half point.
TEST_F(ItemViewTest, ArrowRightTextSwitchAndSeparatorSitWhereTheScreenWidthPutsThem) {
  auto r = row(1);
  EXPECT_EQ(r->frame(), (Rect{0, 100, 375, 50}));
  ASSERT_TRUE(r->titleLabel());
  EXPECT_EQ(r->titleLabel()->frame(), (Rect{20, 0, 225, 50}));
  ASSERT_TRUE(r->hasArrow());
  r->configRightTitle("3M");
  EXPECT_EQ(r->rightLabel()->frame().x(), 135);
  EXPECT_EQ(r->rightLabel()->textColor, Color::rgb(153, 153, 153));  // a new right text is grey
  r->setHasArrow(false);
  EXPECT_EQ(r->rightLabel()->frame().x(), 155);
  EXPECT_EQ(r->rightLabel()->frame().maxX(), 355);
  r->setHasArrow(true);
  EXPECT_EQ(r->rightLabel()->frame().x(), 135);
  bool arrowFound = false;
  for (const auto& v : r->subviews())
    if (auto image = std::dynamic_pointer_cast<uikit::ImageView>(v)) {
      arrowFound = true;
      EXPECT_EQ(image->frame(), (Rect{345, 18.5, 8, 13}));
    }
  EXPECT_TRUE(arrowFound);

  r->setRightYellow(false);
  EXPECT_EQ(r->rightLabel()->textColor, Color::rgb(198, 165, 99));
  r->setRightYellow(true);
  EXPECT_EQ(r->rightLabel()->textColor, Color::rgb(153, 153, 153));

  std::vector<bool> states;
  r->setSwithBlock([&](bool on) { states.push_back(on); });
  r->configSwitch(false);
  ASSERT_TRUE(r->swith());
  // The switch keeps the platform's own size; the row only places it.
  EXPECT_EQ(r->swith()->frame().origin, (uikit::Point{301, 10}));
  ASSERT_TRUE(ScreenDriver::tapView(r->swith()).ok);
  ASSERT_TRUE(ScreenDriver::tapView(r->swith()).ok);
  // The switch starts off, so two taps report on and then off. The touches belong to the switch,
  // and the row itself must not click.
  EXPECT_EQ(states, (std::vector<bool>{true, false}));
  EXPECT_TRUE(clicks.empty());

  // Set twice on purpose: a second line would still be found by its tag after the single removal
  // below.
  r->setAddLine(true);
  r->setAddLine(true);
  auto line = r->viewWithTag(ItemView::kLineTag);
  ASSERT_TRUE(line);
  EXPECT_EQ(line->frame(), (Rect{16, 49.5, 359, 0.5}));
  EXPECT_EQ(line->backgroundColor, Color::rgb(219, 219, 219));
  r->setAddLine(false);
  EXPECT_FALSE(r->viewWithTag(ItemView::kLineTag));
}

// A drag that starts on a row of a scroll page moves the page; the row
// stays pressed until the page's pan ends and never clicks.
TEST_F(ItemViewTest, ADragFromARowScrollsThePageAndClicksNothing) {
  auto about = std::make_shared<ZQRAboutVc>();
  show(about);
  std::shared_ptr<ItemView> welcome;
  for (const auto& v : about->scroll->subviews())
    if (auto r = std::dynamic_pointer_cast<ItemView>(v); r && r->tag == ZQRAboutVc::kWelcomeTag) welcome = r;
  ASSERT_TRUE(welcome);
  const double before = about->scroll->contentOffset().y;
  ASSERT_TRUE(TouchInjector::began(welcome, uikit::Point{100, 25}));
  EXPECT_EQ(welcome->backgroundColor, kPressed);
  // The finger goes from y 25 to 15, -5 and -35, leaving the row over its top edge with the second
  // step.
  for (double dy : {-10.0, -30.0, -60.0}) ASSERT_TRUE(TouchInjector::moved(welcome, uikit::Point{100, 25 + dy}));
  EXPECT_NE(about->scroll->contentOffset().y, before);
  // Half a second is well past the fifth after which a finished tap turns white, so the colour is
  // held by the touch still being down.
  advance(0.5);
  EXPECT_EQ(welcome->backgroundColor, kPressed);
  ASSERT_TRUE(TouchInjector::ended(welcome));
  settle();
  EXPECT_EQ(welcome->backgroundColor, Color::white());
  // Neither a start-up manager nor another page has appeared, so the row's action did not run.
  EXPECT_FALSE(about->startUpManager);
  EXPECT_EQ(nav->topViewController(), about);
}

}  // namespace
}  // namespace qf::mine::test
