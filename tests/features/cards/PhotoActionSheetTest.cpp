/*
 * Drives the photo action sheet and the photo preview through the window and checks frames,
 * superviews and reported actions. A sheet is made with a callback, shown, and answered by a tap
 * on one of its texts or on its dim view. advance() moves time by a fixed step so that a single
 * moment of an animation can be checked, while finish() is used where just the end state matters.
 * The last test pushes a preview page instead and checks its layout and zoom limits.
 */
#include "features/cards/PhotoActionSheet.h"

#include <gtest/gtest.h>

#include "features/cards/ZQRPreViewController.h"
#include "features/cards/addPhotoCover.h"
#include "features/cards/deleatePhoto.h"
#include "network/Functions.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Screen.h"
#include "platform/ui/ViewAnimation.h"
#include "platform/ui/Window.h"
#include "platform/ui/driver/ScreenDriver.h"
#include "tests/features/cards/PhotosFixture.h"

namespace qf::cards {
namespace {

using uikit::Rect;
using uikit::driver::ScreenDriver;

class SheetTest : public test::PhotosFixture {
 protected:
  // The callback keeps a reference to the caller's vector, so that vector has to outlive the
  // sheet.
  std::shared_ptr<addPhotoCover> showCover(std::vector<int>& actions) {
    auto sheet = addPhotoCover::initWithAction([&actions](int action) { actions.push_back(action); });
    sheet->show();
    return sheet;
  }
};

TEST_F(SheetTest, TheSheetSlidesInShakesAndIsRemovedAfterItsAnswer) {
  const double w = uikit::Screen::width(), h = uikit::Screen::height();
  std::vector<int> actions;
  auto sheet = addPhotoCover::initWithAction([&](int action) { actions.push_back(action); });
  // Before show() the sheet waits with its top edge on the bottom of the screen and its dim view
  // at alpha 0.
  EXPECT_EQ(sheet->frame(), (Rect{0, h, w, 155}));
  EXPECT_EQ(sheet->vision()->tag, 1000);
  EXPECT_EQ(sheet->vision()->alpha, 0);
  EXPECT_EQ(sheet->rows[1]->frame(), (Rect{0, 50.5, w, 50}));
  EXPECT_EQ(sheet->rows[2]->frame(), (Rect{0, 105.5, w, 50}));
  sheet->show();
  EXPECT_EQ(sheet->vision()->superview(), network::Functions::appWindow());
  // The frame holds the slide's target as soon as show() returns, before any time has passed.
  EXPECT_EQ(sheet->frame().y(), h - 155);
  EXPECT_EQ(sheet->vision()->alpha, 1);
  advance(0.25);
  // The shake: 0.25 s in, the sheet sits 20 points below its place, and 0.1 s later it is back at
  // h - 155, where it stays.
  EXPECT_EQ(sheet->frame().y(), h - 155 + 20);
  advance(0.1);
  EXPECT_EQ(sheet->frame().y(), h - 155);
  advance(0.1);
  EXPECT_EQ(sheet->frame().y(), h - 155);
  tapText("从手机相册选择");
  // The action is reported on the tap itself. The dim view stays in the window until the slide out
  // has run its 0.25 s.
  EXPECT_EQ(actions, std::vector<int>{2});
  EXPECT_EQ(sheet->frame().y(), h);
  EXPECT_TRUE(sheet->vision()->superview());
  advance(0.25);
  // vision() may be null by now, so a released dim view passes as well as one taken out of the
  // window.
  EXPECT_FALSE(sheet->vision() && sheet->vision()->superview());
  EXPECT_FALSE(sheet->superview());
}

TEST_F(SheetTest, RowsGiveOneTwoThreeAndTheDimGivesThree) {
  struct Case {
    const char* name;
    std::function<void(addPhotoCover&)> act;
    int action;
  };
  // The ASSERT in the dim case leaves just its lambda, so the checks in the loop still run after a
  // failed tap.
  const std::vector<Case> cases{
      {"拍照", [&](addPhotoCover&) { tapText("拍照"); }, 1},
      {"从手机相册选择", [&](addPhotoCover&) { tapText("从手机相册选择"); }, 2},
      {"取消", [&](addPhotoCover&) { tapText("取消"); }, 3},
      {"dim", [&](addPhotoCover& s) { ASSERT_TRUE(ScreenDriver::tapView(s.vision()).ok); }, 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<int> actions;
    auto sheet = showCover(actions);
    finish();
    c.act(*sheet);
    finish();
    EXPECT_EQ(actions, std::vector<int>{c.action});
    EXPECT_FALSE(sheet->vision() && sheet->vision()->superview());
  }
}

TEST_F(SheetTest, AMessageSheetKeepsItsPlaceAndHidesItselfASecondAfterItAppears) {
  const double w = uikit::Screen::width(), h = uikit::Screen::height();
  std::vector<int> actions;
  auto sheet = addPhotoCover::initWithAction([&](int action) { actions.push_back(action); });
  // Set before show(), which then leaves the frame at the y of 200 given here instead of sliding
  // it to h - 155.
  sheet->messageShow = true;
  sheet->setFrame({0, 200, w, 155});
  sheet->show();
  EXPECT_EQ(sheet->frame().y(), 200) << "a message stays where it was placed";
  advance(0.5);
  EXPECT_EQ(sheet->frame().y(), 200);
  EXPECT_TRUE(sheet->superview());
  // This makes 1.2 s since show(). At 1.3 s the frame has already moved to h, and 0.3 s more
  // completes the removal.
  advance(0.7);
  EXPECT_TRUE(sheet->superview()) << "up for a second after it appeared";
  EXPECT_TRUE(sheet->vision() && sheet->vision()->superview());
  advance(0.1);
  EXPECT_EQ(sheet->frame().y(), h) << "then it goes by itself";
  advance(0.3);
  EXPECT_FALSE(sheet->superview());
  EXPECT_FALSE(sheet->vision() && sheet->vision()->superview());
  EXPECT_TRUE(actions.empty());
}

TEST_F(SheetTest, ShowingRemovesAnEarlierDimViewAndALogoutHidesWithoutAnAction) {
  auto window = network::Functions::appWindow();
  auto stale = std::make_shared<uikit::View>(Rect{0, 0, 10, 10});
  // 1000 is the tag the sheet gives its own dim view, so this plain view passes for one left
  // behind.
  stale->tag = 1000;
  window->addSubview(stale);
  std::vector<int> actions;
  auto sheet = showCover(actions);
  EXPECT_FALSE(stale->superview());
  finish();
  logOutThroughKit();
  finish();
  EXPECT_FALSE(sheet->vision() && sheet->vision()->superview());
  EXPECT_TRUE(actions.empty());
}

TEST_F(SheetTest, ThePreviewCentresThePhotoAndZoomsUpToTwice) {
  const double w = uikit::Screen::width(), h = uikit::Screen::height();
  struct Case {
    const char* name;
    uikit::Size size;
    double y;
  };
  // The photo fills the width. On a 375 by 667 screen the wide one is 187.5 high and starts at
  // (603 - 187.5) / 2 = 207.75; the tall one is 1875 high, more than the space, so it starts at 0.
  const std::vector<Case> cases{{"wide", {1200, 600}, (h - 64 - w / 2) / 2}, {"tall", {400, 2000}, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto preview = std::make_shared<ZQRPreViewController>();
    preview->preImage = uikit::Image::solid(uikit::Color::white(), c.size);
    navs[0]->push(preview, false);
    finish();
    EXPECT_DOUBLE_EQ(preview->preImageView->frame().y(), c.y);
    EXPECT_DOUBLE_EQ(preview->preImageView->frame().height(), w * c.size.height / c.size.width);
    EXPECT_EQ(preview->scrollView->minimumZoomScale(), 1.0);
    EXPECT_EQ(preview->scrollView->maximumZoomScale(), 2.0);
    EXPECT_EQ(preview->scrollView->viewForZooming(), preview->preImageView);
    // A pinch by 3 asks for more than the maximum, and the scale stops at 2.0.
    ASSERT_TRUE(ScreenDriver::pinch(preview->view(), 3.0, std::pair{uikit::Point{140, 200}, uikit::Point{240, 200}}).ok);
    finish();
    EXPECT_EQ(preview->scrollView->zoomScale(), 2.0);
    navs[0]->popToRoot(false);
    finish();
  }
}

}  // namespace
}  // namespace qf::cards
