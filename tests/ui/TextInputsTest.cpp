/*
 * Tests the text inputs: a text view with a placeholder, a field without an edit menu, and a
 * helper that lifts a scroll view's content. Input arrives as touches and typed characters, and
 * typing goes to whichever view holds the focus. Focus and the edit menu are shared across the
 * process, so the fixture clears them around each test. Whether a placeholder shows is read from
 * the alpha of its label.
 */
#include <gtest/gtest.h>

#include "platform/ui/EditMenu.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TouchInjector.h"
#include "tests/ui/UiComponentsFixture.h"
#include "ui/TxtScrollHandle.h"
#include "ui/UIPlaceHolderTextView.h"
#include "ui/ZQRTextFieldForbid.h"

namespace qf::ui::test {
namespace {

using uikit::Rect;

class TextInputsTest : public UiComponentsFixture {
 public:
  void SetUp() override {
    UiComponentsFixture::SetUp();
    uikit::EditMenu::hide();
  }
  void TearDown() override {
    // A field left focused would take the typing of a later test, so it gives up the focus before
    // the base class cleans up.
    if (auto r = uikit::Responder::currentFirstResponder()) r->forceResign();
    uikit::EditMenu::hide();
    UiComponentsFixture::TearDown();
  }
  std::shared_ptr<UIPlaceHolderTextView> remark(const std::string& placeholder, Rect frame = {20, 100, 300, 80}) {
    auto view = UIPlaceHolderTextView::initWithFrame(frame);
    view->setPlaceholder(placeholder);
    page->view()->addSubview(view);
    return view;
  }
  static double placeholderAlpha(const std::shared_ptr<UIPlaceHolderTextView>& v) { return v->placeHolderLabel()->alpha; }
  // Holds the touch for 0.6 seconds before letting go. A failed assertion ends only this helper,
  // and the calling test goes on.
  void longPress(const std::shared_ptr<uikit::View>& v) {
    ASSERT_TRUE(uikit::TouchInjector::began(v));
    advance(0.6);
    uikit::TouchInjector::ended(v);
  }
};

TEST_F(TextInputsTest, PlaceholderShowsWhileTheTextIsEmpty) {
  auto view = remark("请输入备注");
  auto other = remark("其他", {20, 300, 300, 80});
  window->layoutIfNeeded();
  EXPECT_EQ(view->placeHolderLabel()->tag, UIPlaceHolderTextView::kPlaceholderTag);
  EXPECT_EQ(view->placeHolderLabel()->textColor, uikit::Color::rgb(170, 170, 170));
  EXPECT_EQ(placeholderAlpha(view), 1) << "an empty view shows it once drawn";
  EXPECT_TRUE(shows("请输入备注"));

  ASSERT_TRUE(uikit::TouchInjector::tap(view));
  ASSERT_TRUE(ScreenDriver::type("a"));
  EXPECT_EQ(placeholderAlpha(view), 0);
  ASSERT_TRUE(ScreenDriver::type("b"));
  // This removes the b and leaves the a, so the placeholder must stay hidden. Only the next
  // deletion empties the text.
  view->deleteBackward();
  EXPECT_EQ(placeholderAlpha(view), 0);
  view->deleteBackward();
  EXPECT_EQ(placeholderAlpha(view), 1);

  // Another view's typing leaves this one as its own text says.
  ASSERT_TRUE(uikit::TouchInjector::tap(other));
  ASSERT_TRUE(ScreenDriver::type("x"));
  EXPECT_EQ(placeholderAlpha(view), 1);
  // The focus is on the other view here. Setting the text from code has to update the placeholder
  // without any typing in this view.
  view->setText("写好了");
  EXPECT_EQ(placeholderAlpha(view), 0);
  ASSERT_TRUE(ScreenDriver::type("y"));
  EXPECT_EQ(placeholderAlpha(view), 0);
  view->setText("");
  EXPECT_EQ(placeholderAlpha(view), 1);
}

TEST_F(TextInputsTest, AnEmptyPlaceholderNeverShows) {
  auto view = remark("");
  window->layoutIfNeeded();
  ASSERT_TRUE(uikit::TouchInjector::tap(view));
  ASSERT_TRUE(ScreenDriver::type("a"));
  // Each of these steps empties the text, and each would bring a placeholder back if there were
  // one to show.
  view->deleteBackward();
  view->setText("");
  window->layoutIfNeeded();
  EXPECT_EQ(placeholderAlpha(view), 0);
}

TEST_F(TextInputsTest, PlaceholderFrameFollowsTheAlignment) {
  auto view = remark("一行提示");
  EXPECT_EQ(view->placeHolderLabel()->frame().origin, (uikit::Point{6, 8}));
  // By default the label is only as high as its text, less than the 80 - 16 = 64 that the insets
  // leave.
  EXPECT_LT(view->placeHolderLabel()->frame().height(), 80 - 16);
  view->setPlaceTextAligment(1);
  // With this alignment the label fills the whole area inside the insets: 300 - 12 = 288 wide and
  // 80 - 16 = 64 high.
  EXPECT_EQ(view->placeHolderLabel()->frame(), (Rect{6, 8, 288, 64}));
  view->setPlaceHolderFont(uikit::Font::system(20));
  EXPECT_EQ(view->placeHolderLabel()->font.size, 20);
}

TEST_F(TextInputsTest, ForbidFieldOffersNoMenuButStillEdits) {
  auto plain = std::make_shared<uikit::TextField>(Rect{20, 100, 300, 40});
  auto amount = std::make_shared<ZQRTextFieldForbid>(Rect{20, 200, 300, 40});
  page->view()->addSubview(plain);
  page->view()->addSubview(amount);
  window->layoutIfNeeded();

  // The plain field is the control: it proves that the long press does open a menu, so its absence
  // on the other field means something.
  longPress(plain);
  EXPECT_TRUE(uikit::EditMenu::isVisible());
  EXPECT_FALSE(uikit::EditMenu::items().empty());
  uikit::EditMenu::hide();

  longPress(amount);
  EXPECT_FALSE(uikit::EditMenu::isVisible());
  EXPECT_FALSE(amount->canPerformAction("paste:", nullptr));

  ASSERT_TRUE(uikit::TouchInjector::tap(amount));
  EXPECT_TRUE(amount->isFirstResponder());
  ASSERT_TRUE(ScreenDriver::type("12"));
  EXPECT_EQ(amount->text(), "12");
}

TEST_F(TextInputsTest, RaisingAndLoweringTheContentRestoresIt) {
  auto scroll = std::make_shared<uikit::ScrollView>(Rect{0, 0, 375, 600});
  scroll->setContentSize({375, 1000});
  scroll->setContentOffset({0, 20});
  page->view()->addSubview(scroll);
  TxtScrollHandle handle(scroll);

  // Both calls come before any offset is set, so neither may change the size or the position.
  handle.upScroll(true);
  handle.contentMore(true);
  EXPECT_EQ(scroll->contentSize().height, 1000) << "without an offset nothing moves";
  EXPECT_EQ(scroll->contentOffset().y, 20);

  handle.setTopOff(100);
  handle.upScroll(true);
  // Raising adds the offset to both values: 1000 + 100 for the height and 20 + 100 for the
  // position.
  EXPECT_EQ(scroll->contentSize().height, 1100);
  EXPECT_EQ(scroll->contentOffset().y, 120);
  // Lets the raise finish before the content is lowered again.
  advance(0.25);
  handle.upScroll(false);
  // The position takes its end value at once, 120 - 100 = 20, while the extra height stays until
  // the animation is over.
  EXPECT_EQ(scroll->contentOffset().y, 20);
  EXPECT_EQ(scroll->contentSize().height, 1100) << "shrinks when the animation ends";
  advance(0.25);
  EXPECT_EQ(scroll->contentSize().height, 1000);
}

}  // namespace
}  // namespace qf::ui::test
