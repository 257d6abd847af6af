/*
 * Checks the buttons and spinners by their recorded drawing, their layer animations and the
 * touches that reach them. Drawing is replayed into a DrawingContext and compared as path text, so
 * shapes are tested without pixels. Touches go through the window, which shows when a spinner or a
 * blocker swallows them. The request button gets the closest look: it puts a blocker over the
 * screen while a request runs, and the blocker has to go exactly once, whether the request ends,
 * the page is left or the button is destroyed.
 */
#include <gtest/gtest.h>

#include <cfloat>
#include <numbers>

#include "network/Functions.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ShapeLayer.h"
#include "platform/ui/TouchInjector.h"
#include "tests/ui/PathText.h"
#include "tests/ui/UiComponentsFixture.h"
#include "ui/CicleView.h"
#include "ui/Circle.h"
#include "ui/LongPressButton.h"
#include "ui/TKRoundedView.h"
#include "ui/VisionBtn.h"
#include "ui/ZQRButton.h"

namespace qf::ui::test {
namespace {

using uikit::Color;
using uikit::DrawingContext;
using uikit::Rect;
using Op = DrawingContext::Operation::Kind;
constexpr double kButtonsPi = std::numbers::pi;

class ButtonsTest : public UiComponentsFixture {
 public:
  // Counted by tag over the whole screen, so blockers put up by other code count as well.
  size_t blockers() const { return ScreenDriver::findByTag(network::Functions::kTopVisionTag).size(); }
};

// `corners` and `sides` are bit masks, and `ops` lists the expected drawing operations in order.
struct RoundedCase {
  unsigned corners;
  unsigned sides;
  Rect rect;
  std::vector<std::pair<Op, std::string>> ops;
};

TEST_F(ButtonsTest, RoundedViewRecordsItsFillAndBorderPaths) {
  const std::string box = "M1,20 L1,1 L50,1 L99,1 L99,20 L99,39 L50,39 L1,39 L1,20";
  // Borders are 2 wide, so a drawn side moves inwards by 1 to keep its stroke inside the view.
  // With all four sides the outline runs from 1 to 99 and 1 to 39. With sides 8 only the bottom
  // moves, to 39, and the middle of the left side becomes 19.5. Without sides or corners there is
  // no stroke at all. Rounded corners without sides stroke the full outline with no inset.
  const RoundedCase cases[] = {
      {0, 15, {0, 0, 100, 40}, {{Op::Fill, box + " Z"}, {Op::Stroke, box}}},
      {0, 8, {0, 0, 100, 40},
       {{Op::Fill, "M0,19.5 L0,0 L50,0 L100,0 L100,19.5 L100,39 L50,39 L0,39 L0,19.5 Z"}, {Op::Stroke, "M100,39 L50,39 L0,39"}}},
      {0, 0, {0, 0, 100, 40}, {{Op::Fill, "M0,20 L0,0 L50,0 L100,0 L100,20 L100,40 L50,40 L0,40 L0,20 Z"}}},
      {15, 0, {0, 0, 100, 40},
       {{Op::Fill, "M0,20 A(0,0)(50,0)r15 L50,0 A(100,0)(100,20)r15 L100,20 A(100,40)(50,40)r15 L50,40 A(0,40)(0,20)r15 L0,20 Z"},
        {Op::Stroke,
         "M0,20 A(0,0)(50,0)r15 L50,0 A(100,0)(100,20)r15 L100,20 A(100,40)(50,40)r15 L50,40 A(0,40)(0,20)r15 L0,20"}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << "corners " << c.corners << " sides " << c.sides);
    auto view = std::make_shared<TKRoundedView>(c.rect);
    view->setBorderWidth(2);
    view->setRoundedCorners(c.corners);
    view->setDrawnBordersSides(c.sides);
    view->setBorderColor(Color::black());
    DrawingContext context(c.rect);
    view->drawRect(context, c.rect);
    // Stops the test on a different number of operations, because the loop below indexes both
    // lists together.
    ASSERT_EQ(context.operations().size(), c.ops.size());
    for (size_t i = 0; i < c.ops.size(); ++i) {
      EXPECT_EQ(context.operations()[i].kind, c.ops[i].first) << i;
      EXPECT_EQ(pathText(context.operations()[i].path), c.ops[i].second) << i;
    }
    if (c.ops.size() == 2) {
      EXPECT_EQ(context.operations()[1].state.lineWidth, 2);
    }
  }
}

TEST_F(ButtonsTest, BlueButtonFollowsEnabledAndTouches) {
  auto button = std::make_shared<ZQRButton>(Rect{20, 100, 200, 44});
  button->setTitle("购买");
  button->buttonType_blue();
  page->view()->addSubview(button);
  EXPECT_EQ(button->fillColor(), Color::rgb(37, 145, 255));

  button->setEnabled(false);
  // Disabling changes both the fill and the title's opacity, and enabling has to bring the blue
  // back without another buttonType_blue() call.
  EXPECT_EQ(button->fillColor(), Color::rgb(181, 195, 206));
  EXPECT_EQ(button->currentTitleColor(), Color::white(0.7));
  button->setEnabled(true);
  EXPECT_EQ(button->fillColor(), Color::rgb(37, 145, 255));

  ASSERT_TRUE(uikit::TouchInjector::began(button));
  EXPECT_EQ(button->fillColor(), Color::rgb(20, 129, 239));
  ASSERT_TRUE(uikit::TouchInjector::ended(button));
  EXPECT_EQ(button->fillColor(), Color::rgb(37, 145, 255));

  // No colour means a clear fill, not a return to the blue.
  button->chageBackgounCorlor(std::nullopt);
  EXPECT_EQ(button->fillColor(), Color::clear());

  button->noneCorners();
  DrawingContext context(button->bounds());
  button->drawRect(context, button->bounds());
  ASSERT_EQ(context.operations().size(), 1u) << "a square button draws no border";
}

TEST_F(ButtonsTest, TheSpinnerKeepsItsFirstPlaceAndBlocksTouches) {
  auto button = std::make_shared<ZQRButton>(Rect{20, 100, 200, 44});
  button->setTitle("提交");
  button->buttonType_blue();
  page->view()->addSubview(button);
  int taps = 0;
  button->addAction([&](uikit::Control&) { ++taps; }, uikit::TouchUpInside);

  button->showloadingView();
  auto spinner = button->layerView();
  ASSERT_TRUE(spinner);
  Rect first = spinner->frame();
  EXPECT_EQ(first.width(), 30);
  // Centred in the button's height of 44, with half the spinner's own 30 taken off.
  EXPECT_EQ(first.y(), 22 - 15);
  EXPECT_LT(first.maxX(), 100) << "left of the centred title";
  EXPECT_TRUE(spinner->layer()->animationForKey("rotationAnimation"));
  // The result is not asserted, since the touch is expected to miss the button. The unchanged
  // count is the check.
  uikit::TouchInjector::tap(button);
  EXPECT_EQ(taps, 0);

  button->endlodingView();
  EXPECT_FALSE(spinner->superview());
  // The title is longer this time, so a spinner placed anew would move further left. The same view
  // in the same frame shows that its place is worked out only once.
  button->setTitle("一个长得多的标题");
  button->showloadingView();
  EXPECT_EQ(button->layerView(), spinner);
  EXPECT_EQ(spinner->frame(), first);
  button->endlodingView();
  ASSERT_TRUE(uikit::TouchInjector::tap(button));
  EXPECT_EQ(taps, 1);
}

TEST_F(ButtonsTest, SpinnersRecordTheirArcsAndTurns) {
  auto cicle = std::make_shared<CicleView>(Rect{0, 0, 30, 30});
  ASSERT_EQ(cicle->layer()->sublayers().size(), 1u);
  auto shape = std::dynamic_pointer_cast<uikit::ShapeLayer>(cicle->layer()->sublayers()[0]);
  ASSERT_TRUE(shape);
  // Both sides go through pathText(), so they are rounded and written alike. The arc starts at the
  // top, at -90 degrees, and ends at 240.
  EXPECT_EQ(pathText(shape->path.elements()), pathText({uikit::PathElement::arc({15, 15}, 10, -kButtonsPi / 2, 240 * kButtonsPi / 180, true)}));
  EXPECT_EQ(shape->strokeColor, Color::white());
  auto* turn = cicle->layer()->animationForKey("rotationAnimation");
  ASSERT_TRUE(turn);
  EXPECT_EQ(turn->keyPath, "transform.rotation");
  EXPECT_DOUBLE_EQ(turn->duration, 0.3);
  EXPECT_TRUE(turn->cumulative);
  // Repeating FLT_MAX times means the spinner turns for as long as the animation stays on the
  // layer.
  EXPECT_EQ(turn->repeatCount, FLT_MAX);

  auto circle = std::make_shared<Circle>(Rect{0, 0, 35, 35});
  DrawingContext context(circle->bounds());
  circle->drawRect(context, circle->bounds());
  ASSERT_EQ(context.operations().size(), 1u);
  // The radius is 2 points less than half the width of 35: 17.5 - 2 = 15.5. That leaves room for
  // the line inside the view.
  EXPECT_EQ(pathText(context.operations()[0].path),
            pathText({uikit::PathElement::arc({17.5, 17.5}, 15.5, -kButtonsPi / 2, 1.35 * kButtonsPi, false)}));
  EXPECT_EQ(context.operations()[0].state.strokeColor, Color::white());
  EXPECT_EQ(context.operations()[0].state.lineCap, uikit::LineCap::Round);
  // Circle gets its turn from this call, while CicleView above carries one as soon as it is built.
  circle->rotation();
  auto* spin = circle->layer()->animationForKey("rotationAnimation");
  ASSERT_TRUE(spin);
  EXPECT_EQ(spin->keyPath, "transform.rotation.z");
  EXPECT_EQ(spin->to, uikit::AnimationValue(kButtonsPi / 2));
  EXPECT_EQ(spin->repeatCount, 1024);
}

TEST_F(ButtonsTest, RequestButtonBlocksOnceAndRestoresItsTitle) {
  std::vector<std::string> calls;
  auto button = LongPressButton::initWithOff(200, "下一步", [&](LongPressButton&) { calls.push_back("action"); });
  page->view()->addSubview(button);
  EXPECT_EQ(button->frame(), (Rect{16, 200, uikit::Screen::width() - 32, 44}));

  ASSERT_TRUE(ScreenDriver::tap("下一步"));
  EXPECT_EQ(calls, std::vector<std::string>{"action"});
  button->requestAnimation();
  // A second call during a running request must not stack another blocker or spinner, since a
  // single removal has to clear the screen.
  button->requestAnimation();
  EXPECT_EQ(blockers(), 1u);
  EXPECT_EQ(ScreenDriver::findByClassName("Circle").size(), 1u);
  EXPECT_EQ(button->currentTitle(), "");
  uikit::TouchInjector::tap(button);
  EXPECT_EQ(calls.size(), 1u) << "the blocker swallows the tap";

  // Without a title the button gets back the one it had before the request. The block is not run
  // here: it takes the place of the button's action for later taps.
  button->removeAnimationWithTitle(std::nullopt, [&] { calls.push_back("success"); });
  EXPECT_EQ(blockers(), 0u);
  EXPECT_TRUE(ScreenDriver::findByClassName("Circle").empty());
  EXPECT_EQ(button->currentTitle(), "下一步");
  ASSERT_TRUE(ScreenDriver::tap("下一步"));
  ASSERT_TRUE(ScreenDriver::tap("下一步"));
  EXPECT_EQ(calls, (std::vector<std::string>{"action", "success", "success"}));

  button->requestAnimation();
  // A null block leaves the first action in force again, so the tap calls "action" and not the
  // earlier "success".
  button->removeAnimationWithTitle("重试", nullptr);
  ASSERT_TRUE(ScreenDriver::tap("重试"));
  EXPECT_EQ(calls.back(), "action");
}

TEST_F(ButtonsTest, ARequestButtonThatGoesAwayLiftsItsBlocker) {
  auto nav = std::make_shared<uikit::NavigationController>(std::make_shared<uikit::ViewController>());
  window->setRootViewController(nav);
  window->layoutIfNeeded();
  auto form = std::make_shared<uikit::ViewController>();
  nav->push(form, false);
  auto button = LongPressButton::initWithOff(100, "提交", nullptr);
  form->view()->addSubview(button);
  button->requestAnimation();
  EXPECT_EQ(blockers(), 1u);

  // A page over the button's page leaves its request running.
  auto over = std::make_shared<uikit::ViewController>();
  nav->push(over, false);
  EXPECT_EQ(blockers(), 1u);
  nav->pop(false);
  EXPECT_EQ(blockers(), 1u);
  // A presented page covers the button's page just as a pushed one does. Being covered is not
  // leaving, so the blocker stays through both.
  nav->present(std::make_shared<uikit::ViewController>(), false);
  runUntilIdle();
  nav->dismiss(false);
  runUntilIdle();
  EXPECT_EQ(blockers(), 1u);

  // Now the button's own page leaves the stack. The test still holds the page and the button, so
  // leaving alone lifts the blocker and not their destruction.
  nav->pop(false);
  EXPECT_EQ(blockers(), 0u);
  // Once: another request's blocker stays.
  network::Functions::addTopVision();
  button.reset();
  form.reset();
  runUntilIdle();
  EXPECT_EQ(blockers(), 1u);
  network::Functions::removeTopVision();
}

TEST_F(ButtonsTest, ARequestButtonOnADismissedOrDestroyedPageLiftsItsBlocker) {
  auto sheet = std::make_shared<uikit::ViewController>();
  page->present(sheet, false);
  runUntilIdle();
  auto button = LongPressButton::initWithOff(100, "确定", nullptr);
  sheet->view()->addSubview(button);
  button->requestAnimation();
  EXPECT_EQ(blockers(), 1u);
  // The sheet and its button are still held here, so the dismissal itself has to lift the blocker.
  sheet->dismiss(false);
  runUntilIdle();
  EXPECT_EQ(blockers(), 0u);

  auto other = LongPressButton::initWithOff(100, "确定", nullptr);
  page->view()->addSubview(other);
  other->requestAnimation();
  EXPECT_EQ(blockers(), 1u);
  // The page stays and only the button goes. The blocker must be gone as soon as the last pointer
  // is dropped, with no idle run in between.
  other->removeFromSuperview();
  other.reset();
  EXPECT_EQ(blockers(), 0u);
}

TEST_F(ButtonsTest, RippleGrowsFadesAndComesBack) {
  auto button = VisionBtn::initWithFrame(Rect{100, 300, 80, 80});
  page->view()->addSubview(button);
  auto disc = button->vision();
  // A disc of 30 centred in the 80 point button: (80 - 30) / 2 = 25.
  EXPECT_EQ(disc->frame(), (Rect{25, 25, 30, 30}));
  EXPECT_TRUE(disc->hidden);

  ASSERT_TRUE(uikit::TouchInjector::tap(button));
  EXPECT_FALSE(disc->hidden);
  // The frame and alpha already give the end values of the ripple: 100 wide, so 10 points beyond
  // the button on each side, and fully faded. The two readings below lie on both sides of its 0.5
  // s length.
  EXPECT_EQ(disc->frame(), (Rect{-10, -10, 100, 100}));
  EXPECT_EQ(disc->alpha, 0);
  advance(0.49);
  EXPECT_FALSE(disc->hidden);
  advance(0.02);
  EXPECT_TRUE(disc->hidden);
  EXPECT_EQ(disc->frame(), (Rect{25, 25, 30, 30}));
  // The disc is hidden but set back to its starting size and opacity, so the next tap can ripple
  // again.
  EXPECT_DOUBLE_EQ(disc->alpha, 0.2);

  int clicks = 0;
  // Set only now, so the first tap has also shown that the button works without a click block.
  button->clickBlock = [&](VisionBtn& b) {
    EXPECT_EQ(&b, button.get());
    ++clicks;
  };
  ASSERT_TRUE(uikit::TouchInjector::tap(button));
  EXPECT_EQ(clicks, 1);

  DrawingContext context(disc->bounds());
  disc->drawRect(context, disc->bounds());
  ASSERT_EQ(context.operations().size(), 1u);
  EXPECT_EQ(context.operations()[0].state.fillColor, Color::rgb(17, 123, 206));
}

}  // namespace
}  // namespace qf::ui::test
