/*
 * Exercises two views that stand in for missing content. ZQRDefaultView switches between a network
 * look, where a touch colours the view and a release runs the stored callback, and a no-records
 * look that takes no touches; ZQRNoRecordView keeps one picture and one hint. Frames and subview
 * counts show whether a look was rebuilt or piled up.
 */
#include <gtest/gtest.h>

#include "platform/ui/Control.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/TouchInjector.h"
#include "tests/ui/UiComponentsFixture.h"
#include "ui/ZQRDefaultView.h"
#include "ui/ZQRNoRecordView.h"

namespace qf::ui::test {
namespace {

class EmptyStatesTest : public UiComponentsFixture {
 public:
  std::shared_ptr<ZQRDefaultView> view = std::make_shared<ZQRDefaultView>(uikit::Screen::bounds());
  int retries = 0;
  void SetUp() override {
    UiComponentsFixture::SetUp();
    page->view()->addSubview(view);
  }
  size_t count(const std::string& className) const {
    size_t n = 0;
    for (const auto& v : view->subviews()) n += v->className() == className;
    return n;
  }
  uikit::Color background() const { return *view->backgroundColor; }
};

TEST_F(EmptyStatesTest, LooksAreRebuiltNotStacked) {
  view->setIsNetWotk(true);
  // Setting the same look again must leave one view of each kind, not two.
  view->setIsNetWotk(true);
  EXPECT_EQ(count("ImageView"), 1u);
  EXPECT_EQ(count("Label"), 1u);
  EXPECT_EQ(count("Control"), 1u);
  EXPECT_TRUE(shows("网络不给力，点击屏幕重试"));
  auto picture = std::static_pointer_cast<uikit::ImageView>(view->subviews().back());
  EXPECT_EQ(picture->image()->name(), "nonetwork");
  // Centred across the 375-point width: (375 - 84) / 2 = 145.5.
  EXPECT_EQ(picture->frame(), (uikit::Rect{145.5, 80, 84, 84}));
  EXPECT_EQ(view->subviews().front()->frame(), (uikit::Rect{0, 171.5, 375, 20}));
  EXPECT_EQ(background(), uikit::Color::rgb(243, 244, 248));

  view->backBlock([&] { ++retries; });
  view->setIsNetWotk(false);
  EXPECT_EQ(count("Control"), 0u);
  EXPECT_TRUE(shows("还没有相关记录"));
  // Nothing in the no-records look takes a touch: a tap there answers nothing.
  auto tapped = ScreenDriver::tap("还没有相关记录");
  EXPECT_FALSE(tapped);
  EXPECT_NE(tapped.error.find("takes the touch for <Label> \"还没有相关记录\""), std::string::npos) << tapped.error;
  EXPECT_EQ(retries, 0);
}

TEST_F(EmptyStatesTest, TouchesColourTheViewAndARetryRunsOncePerRelease) {
  view->setIsNetWotk(true);
  const auto released = uikit::Color::rgb(240, 241, 246);
  // Without a callback a tap does nothing but colour.
  ASSERT_TRUE(ScreenDriver::tap("网络不给力，点击屏幕重试"));
  EXPECT_EQ(retries, 0);

  view->backBlock([&] {
    ++retries;
    // The callback runs while the view is still white; the released colour is set after it
    // returns.
    EXPECT_EQ(background(), uikit::Color::white());
  });
  auto text = ScreenDriver::findByText("网络不给力，点击屏幕重试").front();
  ASSERT_TRUE(uikit::TouchInjector::began(text));
  EXPECT_EQ(background(), uikit::Color::white());
  ASSERT_TRUE(uikit::TouchInjector::ended(text));
  EXPECT_EQ(retries, 1);
  EXPECT_EQ(background(), released);

  ASSERT_TRUE(uikit::TouchInjector::began(text));
  // A cancelled touch restores the colour as a release does, but does not run the callback.
  ASSERT_TRUE(uikit::TouchInjector::cancelled(text));
  EXPECT_EQ(background(), released);
  EXPECT_EQ(retries, 1);
}

TEST_F(EmptyStatesTest, NoRecordViewChangesOnlyItsHint) {
  // The coupons' own empty picture, 110 x 90 points.
  auto empty = ZQRNoRecordView::initWithFrame({0, 0, 375, 500}, uikit::Image::named("image_nocoupon"), "暂无优惠券");
  page->view()->addSubview(empty);
  auto picture = empty->subviews().front();
  EXPECT_EQ(picture->frame(), (uikit::Rect{132.5, 90, 110, 90}));
  auto hint = std::static_pointer_cast<uikit::Label>(empty->viewWithTag(ZQRNoRecordView::kHintTag));
  // The hint starts 20 below the picture: 90 + 90 + 20 = 200.
  EXPECT_EQ(hint->frame(), (uikit::Rect{0, 200, 375, 18}));
  empty->setHintText("暂无可用优惠券");
  EXPECT_EQ(hint->text(), "暂无可用优惠券");
  // The same pointer shows that a new hint leaves the picture view in place instead of rebuilding
  // it.
  EXPECT_EQ(empty->subviews().front(), picture);
  EXPECT_EQ(empty->subviews().size(), 2u);
  // Without an image nothing breaks.
  auto bare = ZQRNoRecordView::initWithFrame({0, 0, 375, 500}, nullptr, "");
  // There is no expectation here; the test passes if both the build with a null image and the hint
  // change get through.
  bare->setHintText("无");
}

}  // namespace
}  // namespace qf::ui::test
