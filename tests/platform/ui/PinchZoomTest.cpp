/*
 * Checks two-finger pinches, first on a bare recogniser and then on a scroll view that zooms. The
 * fixture attaches one PinchGestureRecognizer to a view, with a log that is both its delegate,
 * able to refuse, and the record of state, scale and finger positions at each step. ScreenDriver
 * performs the pinches and reports an error where none can land. The scroll view test needs its
 * zoom range and its delegate's view in place before a scale takes effect.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "platform/ui/PinchGestureRecognizer.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TouchInjector.h"
#include "platform/ui/driver/ScreenDriver.h"
#include "tests/platform/ui/UiFixture.h"

namespace qf::uikit {
namespace {

using driver::ScreenDriver;

// What a page's pinch handler sees at each step.
struct PinchLog : GestureRecognizer::Delegate {
  // Counts the questions as well as answering them, so a test can tell a pinch that was refused
  // from one that never got as far as asking.
  bool gestureRecognizerShouldBegin(GestureRecognizer&) override {
    ++asked;
    return allow;
  }
  bool allow = true;
  int asked = 0;
  std::vector<GestureRecognizer::State> states;
  std::vector<double> scales;
  std::vector<Point> firstFinger;
  std::vector<Point> secondFinger;
};

class PinchZoomTest : public test::UiFixture {
 protected:
  void SetUp() override {
    UiFixture::SetUp();
    window = showWindow(root);
    // The view starts 100 down the page, so its own coordinates differ from the screen's and a
    // mix-up of the two would show in the logged points.
    area = std::make_shared<View>(Rect{0, 100, 375, 400});
    root->view()->addSubview(area);
    pinch->setDelegate(log);
    pinch->addAction([this](GestureRecognizer& r) {
      // The cast holds because this action is added to the pinch recogniser alone.
      auto& p = static_cast<PinchGestureRecognizer&>(r);
      log->states.push_back(p.state());
      log->scales.push_back(p.scale());
      log->firstFinger.push_back(p.locationOfTouch(0, area.get()));
      log->secondFinger.push_back(p.locationOfTouch(1, area.get()));
    });
    area->addGestureRecognizer(pinch);
  }
  std::shared_ptr<ViewController> root = std::make_shared<ViewController>();
  std::shared_ptr<Window> window;
  std::shared_ptr<View> area;
  std::shared_ptr<PinchGestureRecognizer> pinch = std::make_shared<PinchGestureRecognizer>();
  std::shared_ptr<PinchLog> log = std::make_shared<PinchLog>();
};

TEST_F(PinchZoomTest, ATwoFingerPinchReportsItsScaleAndFingersFromBeginToEnd) {
  // The fingers start 100 apart and end 200 apart in 4 steps, so the scale goes 1.25, 1.5, 1.75,
  // 2.0. The first step already counts as Began; with three Changed and one Ended that makes five
  // states.
  ASSERT_TRUE(ScreenDriver::pinch(area, 2.0, std::pair<Point, Point>{{150, 200}, {250, 200}}, 4));
  EXPECT_EQ(log->asked, 1);
  ASSERT_EQ(log->states.size(), 5u);
  EXPECT_EQ(log->states.front(), GestureRecognizer::State::Began);
  EXPECT_EQ(log->states[1], GestureRecognizer::State::Changed);
  EXPECT_EQ(log->states.back(), GestureRecognizer::State::Ended);
  EXPECT_DOUBLE_EQ(log->scales.front(), 1.25);
  EXPECT_DOUBLE_EQ(log->scales.back(), 2.0);
  EXPECT_DOUBLE_EQ(pinch->scale(), 2.0);
  // The fingers spread evenly about their midpoint, in the view's coordinates.
  EXPECT_DOUBLE_EQ(log->firstFinger.back().x, 100);
  // The midpoint is x 200 and the last distance is 200, which puts the fingers at 100 and 300.
  EXPECT_DOUBLE_EQ(log->secondFinger.back().x, 300);
  EXPECT_DOUBLE_EQ(log->firstFinger.back().y, 200);

  // The next pinch starts again from 1.
  log->scales.clear();
  ASSERT_TRUE(ScreenDriver::pinch(area, 0.5));
  EXPECT_DOUBLE_EQ(log->scales.back(), 0.5);
  EXPECT_EQ(log->asked, 2);
}

TEST_F(PinchZoomTest, TheDelegateCanRefuseAndOneFingerIsNeverAPinch) {
  log->allow = false;
  // The driver still succeeds, because the fingers did land; the refusal shows only in the handler
  // not being run.
  ASSERT_TRUE(ScreenDriver::pinch(area, 2.0));
  EXPECT_EQ(log->asked, 1);
  EXPECT_TRUE(log->states.empty());

  log->allow = true;
  ASSERT_TRUE(TouchInjector::drag(area, {100, 100}, {300, 300}));
  ASSERT_TRUE(TouchInjector::tap(area));
  EXPECT_TRUE(log->states.empty());
  // The count stays at 1 from the refused pinch: with a single finger the delegate is not even
  // asked.
  EXPECT_EQ(log->asked, 1);
  EXPECT_EQ(pinch->state(), GestureRecognizer::State::Possible) << "ready for the next pinch";
}

TEST_F(PinchZoomTest, ThePinchGoesOnlyWhereAPinchRecogniserTakesIt) {
  auto plain = std::make_shared<View>(Rect{0, 520, 375, 100});
  root->view()->addSubview(plain);
  auto r = ScreenDriver::pinch(plain, 2.0);
  EXPECT_FALSE(r);
  EXPECT_NE(r.error.find("no pinch recogniser"), std::string::npos) << r.error;

  // A finger outside the view's holder does not reach it.
  r = ScreenDriver::pinch(area, 2.0, std::pair<Point, Point>{{100, 100}, {100, 700}});
  EXPECT_FALSE(r);

  pinch->enabled = false;
  EXPECT_FALSE(ScreenDriver::pinch(area, 2.0));
  pinch->enabled = true;
  area->hidden = true;
  r = ScreenDriver::pinch(area, 2.0);
  EXPECT_FALSE(r);
  EXPECT_NE(r.error.find("hidden"), std::string::npos) << r.error;
  // None of the refused attempts may have run the handler, and this has to be checked before the
  // pinch below that does.
  EXPECT_TRUE(log->states.empty());

  // A pinch on a subview reaches the recogniser of the view holding it.
  area->hidden = false;
  auto inner = std::make_shared<View>(Rect{20, 20, 300, 300});
  area->addSubview(inner);
  ASSERT_TRUE(ScreenDriver::pinch(inner, 1.5));
  EXPECT_DOUBLE_EQ(log->scales.back(), 1.5);
}

// The delegate of a zooming scroll view.
struct Zooming : ScrollView::Delegate {
  std::shared_ptr<View> viewForZoomingInScrollView(ScrollView&) override { return zoomed; }
  void scrollViewDidZoom(ScrollView&) override { ++zooms; }
  std::shared_ptr<View> zoomed;
  int zooms = 0;
};

TEST_F(PinchZoomTest, AScrollViewZoomsItsDelegatesViewWithinItsRange) {
  auto scroll = std::make_shared<ScrollView>(Rect{0, 0, 375, 667});
  root->view()->addSubview(scroll);
  auto image = std::make_shared<View>(Rect{0, 100, 375, 200});
  scroll->addSubview(image);
  scroll->setContentSize({375, 200});
  EXPECT_EQ(scroll->zoomScale(), 1);
  // Minimum and maximum are equal until set, so there is nothing to zoom between and no recogniser
  // is made.
  EXPECT_FALSE(scroll->pinchGestureRecognizer()) << "no zoom range, no pinch";
  scroll->setMinimumZoomScale(1.0);
  scroll->setMaximumZoomScale(2.0);
  ASSERT_TRUE(scroll->pinchGestureRecognizer());

  scroll->setZoomScale(1.5);
  EXPECT_EQ(scroll->zoomScale(), 1) << "nothing zooms without the delegate's view";

  auto zooming = std::make_shared<Zooming>();
  zooming->zoomed = image;
  scroll->setScrollDelegate(zooming);
  EXPECT_EQ(scroll->viewForZooming(), image);
  // Scales are held to the range 1 to 2: 3.0 gives 2.0 and 0.5 gives 1.0. The content width
  // follows, 375 * 1.5 = 562.5 in the first case. The last case leaves the scale at 1.0, where the
  // pinches further down start.
  struct Case {
    double wanted, scale;
  } cases[] = {{1.5, 1.5}, {3.0, 2.0}, {0.5, 1.0}};
  for (const auto& c : cases) {
    scroll->setZoomScale(c.wanted);
    EXPECT_DOUBLE_EQ(scroll->zoomScale(), c.scale) << c.wanted;
    EXPECT_EQ(image->transform, Transform::scale(c.scale, c.scale)) << c.wanted;
    EXPECT_DOUBLE_EQ(scroll->contentSize().width, 375 * c.scale) << c.wanted;
  }
  // One call for each of the three changes of scale; the attempt made before there was a delegate
  // adds none.
  EXPECT_EQ(zooming->zooms, 3);

  // A person's pinch zooms from where the last one left off, within the range.
  ASSERT_TRUE(ScreenDriver::pinch(scroll, 1.5));
  EXPECT_DOUBLE_EQ(scroll->zoomScale(), 1.5);
  // A pinch multiplies the scale it starts from: 1.5 * 2.0 would be 3.0 and is held to 2.0. The
  // next one starts from that held value, so 2.0 * 0.75 gives 1.5.
  ASSERT_TRUE(ScreenDriver::pinch(scroll, 2.0));
  EXPECT_DOUBLE_EQ(scroll->zoomScale(), 2.0);
  ASSERT_TRUE(ScreenDriver::pinch(scroll, 0.75));
  EXPECT_DOUBLE_EQ(scroll->zoomScale(), 1.5);
}

}  // namespace
}  // namespace qf::uikit
