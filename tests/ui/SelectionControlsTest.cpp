/*
 * Covers the small selection controls and the custom navigation controller through real layout and
 * taps. Views are placed on the fixture's page and laid out, then the driver taps them and
 * delegates that keep a log show what was reported and in which order. Frames, colours and images
 * are read back from the views. The navigation test presents controllers over the same page and
 * checks what closes them.
 */
#include <gtest/gtest.h>

#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Image.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/driver/ScreenDriver.h"
#include "tests/ui/UiComponentsFixture.h"
#include "ui/BasePageNavigation.h"
#include "ui/ZQRCheckboxView.h"
#include "ui/ZQRCustomNav.h"
#include "ui/ZQRDottedLine.h"
#include "ui/ZQRRadioboxView.h"
#include "ui/ZQSegmentView.h"

namespace qf::ui {
namespace {

using uikit::driver::ScreenDriver;

class SelectionControlsTest : public test::UiComponentsFixture {
 protected:
  void SetUp() override {
    UiComponentsFixture::SetUp();
    // The two images differ in size on purpose of the layout checks: a box that measured the
    // unchecked one would get a frame of 18 by 18 instead of 20 by 16.
    checkedImage = uikit::Image::solid(uikit::Color::rgb(37, 145, 255), {20, 16});
    uncheckedImage = uikit::Image::solid(uikit::Color::white(), {18, 18});
  }
  // Frames, drawings and colours that are set during layout can be read as soon as this returns.
  void place(const std::shared_ptr<uikit::View>& v) {
    page->view()->addSubview(v);
    window->layoutIfNeeded();
  }
  std::shared_ptr<uikit::Image> checkedImage;
  std::shared_ptr<uikit::Image> uncheckedImage;
};

// One log serves both kinds of box, so the order of events across them is kept too. The text of
// the box tells the entries apart.
struct CheckLog : ZQRCheckboxDelegate, ZQRRadioboxDelegate {
  std::vector<std::string> events;
  void valueChanged(ZQRCheckboxView& box, bool checked) override {
    events.push_back("check " + box.text() + (checked ? " on" : " off"));
  }
  void selectedChanged(ZQRRadioboxView& box, bool checked) override {
    events.push_back("radio " + box.text() + (checked ? " on" : " off"));
  }
};

TEST_F(SelectionControlsTest, BoxesPlaceImageAndTextAndFlipOnTap) {
  auto log = std::make_shared<CheckLog>();
  auto check = ZQRCheckboxView::init(uikit::Rect{0, 100, 300, 40}, "A. 股票", uncheckedImage, checkedImage,
                                                 uikit::Color::rgb(51, 51, 51), uikit::Font::system(14), true);
  auto radio = ZQRRadioboxView::init(uikit::Rect{0, 200, 300, 40}, "B. 债券", uncheckedImage, checkedImage,
                                                 uikit::Color::rgb(51, 51, 51), uikit::Font::system(14), false);
  check->delegate = log;
  radio->delegate = log;
  place(check);
  place(radio);

  // The checked image's size sets the image view; the text takes the rest less 15 + 21.
  EXPECT_EQ(check->viewWithTag(ZQRCheckboxView::kImageTag)->frame(), (uikit::Rect{0, 12, 20, 16}));
  EXPECT_EQ(radio->viewWithTag(ZQRRadioboxView::kImageTag)->frame(), (uikit::Rect{0, 12, 20, 16}));
  EXPECT_EQ(check->label()->frame(), (uikit::Rect{35, 0, 244, 40}));
  // Zero lines means no limit, so a long answer can wrap.
  EXPECT_EQ(check->label()->numberOfLines, 0);
  EXPECT_EQ(check->imageView()->image(), checkedImage);
  EXPECT_EQ(radio->imageView()->image(), uncheckedImage);

  // The check box was made checked and the radio box unchecked, so the first tap turns one off and
  // the other on.
  ASSERT_TRUE(ScreenDriver::tapView(check).ok);
  ASSERT_TRUE(ScreenDriver::tapView(radio).ok);
  ASSERT_TRUE(ScreenDriver::tapView(radio).ok);  // a radio box unchecks like a check box
  EXPECT_EQ(log->events, (std::vector<std::string>{"check A. 股票 off", "radio B. 债券 on", "radio B. 债券 off"}));
  EXPECT_FALSE(check->checked());
  EXPECT_EQ(check->imageView()->image(), uncheckedImage);

  // Setting the state shows it without a report.
  check->setCheckState(true);
  radio->setCheckState(true);
  window->layoutIfNeeded();
  EXPECT_EQ(check->imageView()->image(), checkedImage);
  EXPECT_EQ(radio->imageView()->image(), checkedImage);
  EXPECT_EQ(log->events.size(), 3u);

  // A delegate that does not implement the change method hears nothing; the box still flips.
  auto silent = std::make_shared<ZQRCheckboxDelegate>();
  check->delegate = silent;
  ASSERT_TRUE(ScreenDriver::tapView(check).ok);
  EXPECT_FALSE(check->checked());
  EXPECT_EQ(log->events.size(), 3u);
}

TEST_F(SelectionControlsTest, DottedLineStrokesDashesAlongTheTopEdge) {
  auto line = std::make_shared<ZQRDottedLine>(uikit::Rect{15, 80, 200, 2}, uikit::Color::rgb(219, 219, 219));
  place(line);
  EXPECT_EQ(line->backgroundColor, uikit::Color::clear());
  const auto& ops = line->lastDrawing().operations();
  ASSERT_EQ(ops.size(), 1u);
  EXPECT_EQ(ops[0].kind, uikit::DrawingContext::Operation::Kind::Stroke);
  EXPECT_EQ(ops[0].state.lineWidth, 2);
  EXPECT_EQ(ops[0].state.strokeColor, uikit::Color::rgb(219, 219, 219));
  // Five on, five off, starting at the left with a full dash because the phase is 0. The stroke is
  // 2 wide, the same as the height of the frame.
  EXPECT_EQ(ops[0].state.dash, (std::vector<double>{5, 5}));
  EXPECT_EQ(ops[0].state.dashPhase, 0);
  EXPECT_EQ(ops[0].path, (std::vector<uikit::PathElement>{uikit::PathElement::moveTo({0, 0}),
                                                           uikit::PathElement::lineTo({215, 0})}));
}

struct SegmentLog : ZQSegmentViewDelegate {
  std::vector<size_t> picked;
  void segmentViewValueChanged(ZQSegmentView&, size_t index) override { picked.push_back(index); }
};

TEST_F(SelectionControlsTest, SegmentViewLaysOutColoursAndReportsChanges) {
  const auto tint = uikit::Color::rgb(37, 145, 255);
  // The segments take this colour from the view around them, so it has to be set before they are
  // placed.
  page->view()->backgroundColor = uikit::Color::rgb(244, 244, 244);
  auto segments = ZQSegmentView::make({20, 100, 300, 30}, {"七日", "一月", "三月"}, tint, 5);
  auto log = std::make_shared<SegmentLog>();
  segments->delegate = log;
  // Before the first layout this only stores the index. It is not reported either: the log below
  // has no 1 in it.
  segments->setSelectedSegmentIndex(1);
  EXPECT_TRUE(segments->isFirstLayout());
  place(segments);

  // The border takes 1 on each side and the two separators 1 each, which leaves 296 / 3 = 98.667
  // for a button. The next button starts one width and one separator further on. The height loses
  // only the border, 30 - 2 = 28.
  const double width = (300.0 - 2 - 2) / 3;
  const double xs[] = {1, 1 + width + 1, 1 + 2 * (width + 1)};
  for (size_t i = 0; i < 3; ++i) {
    auto b = std::static_pointer_cast<uikit::Button>(segments->viewWithTag(ZQSegmentView::kButtonTagBase + i));
    ASSERT_TRUE(b) << i;
    EXPECT_NEAR(b->frame().x(), xs[i], 1e-9) << i;
    EXPECT_NEAR(b->frame().width(), 98.667, 1e-3);
    EXPECT_EQ(b->frame().height(), 28);
    EXPECT_EQ(b->titleLabel()->font, uikit::Font::system(15));
  }
  EXPECT_NEAR(xs[1], 100.667, 1e-3);
  EXPECT_NEAR(xs[2], 200.333, 1e-3);
  EXPECT_EQ(segments->layer()->cornerRadius, 5);
  EXPECT_EQ(segments->layer()->borderWidth, 1);
  EXPECT_TRUE(segments->clipsToBounds());

  // After the first layout: the stored index shows as selected.
  EXPECT_FALSE(segments->isFirstLayout());
  EXPECT_EQ(segments->backgroundColor, tint);
  // Gives the background and the title colour of a button. The selected one is tinted with a title
  // in the surrounding colour, and the others are the other way round.
  auto colours = [&](size_t i) {
    auto b = segments->buttonAt(i);
    return std::pair{b->backgroundColor.value_or(uikit::Color::clear()), b->currentTitleColor()};
  };
  const auto around = uikit::Color::rgb(244, 244, 244);
  EXPECT_EQ(colours(1), std::pair(tint, around));
  EXPECT_EQ(colours(0), std::pair(around, tint));

  ASSERT_TRUE(ScreenDriver::tap("一月").ok);  // already selected: nothing
  ASSERT_TRUE(ScreenDriver::tap("三月").ok);
  // Setting the index from code reports a change just as a tap does, but only for a valid index
  // that is not selected yet. Of the five steps here, two reach the log: the tap on the third
  // segment and the move to 0.
  segments->setSegmentIndex(3);   // out of range
  segments->setSegmentIndex(2);   // already selected
  segments->setSegmentIndex(0);
  EXPECT_EQ(log->picked, (std::vector<size_t>{2, 0}));
  EXPECT_EQ(colours(0), std::pair(tint, around));
  EXPECT_EQ(colours(2), std::pair(around, tint));

  // Without a radius: no border, no separators, full width.
  auto plain = ZQSegmentView::make({0, 0, 300, 30}, {"a", "b", "c"}, tint, 0);
  EXPECT_EQ(plain->subviews().size(), 3u);
  // With nothing taken off, each button gets 300 / 3 = 100. This holds without a layout pass, as
  // the view is never placed.
  EXPECT_EQ(plain->buttonAt(1)->frame(), (uikit::Rect{100, 0, 100, 30}));
  EXPECT_EQ(plain->layer()->borderWidth, 0);

  auto empty = ZQSegmentView::make({0, 0, 300, 30}, {}, tint, 5);
  empty->delegate = log;
  place(empty);
  // With no titles even 0 is out of range, so the shared log stays at two entries.
  empty->setSegmentIndex(0);
  EXPECT_TRUE(empty->subviews().empty());
  EXPECT_EQ(log->picked.size(), 2u);
}

// A root page that offers a title and a back button, as the base page does.
class NavigablePage : public uikit::ViewController, public BasePageNavigation {
 public:
  std::string navTitle;
  void configNavTitle(const std::string& title) override { navTitle = title; }
  void configBackButtonWithBlock(std::function<void(uikit::ViewController&)> block) override {
    auto item = uikit::BarButtonItem::withTitle("返回");
    // The page's own navigation item holds this button. A strong pointer in the action would form
    // a cycle and keep the page alive for good.
    std::weak_ptr<uikit::ViewController> weak = sharedController();
    item->addAction([weak, block](uikit::BarButtonItem&) {
      if (auto self = weak.lock()) block(*self);
    });
    navigationItem().setLeftBarButtonItem(item);
  }
};

TEST_F(SelectionControlsTest, CustomNavBacksThroughItsBlockOrDismisses) {
  auto root = std::make_shared<NavigablePage>();
  int blocks = 0;
  // The block is given the navigation controller and has to dismiss it itself. Here that happens
  // without animation, so the page is free again right after the tap.
  auto nav = ZQRCustomNav::initWithVc(root, "风险测评", [&](ZQRCustomNav& n) {
    ++blocks;
    n.dismiss(false);
  });
  EXPECT_EQ(root->navTitle, "风险测评");
  // Creating the controller already registers one page with the session gate, before anything is
  // presented.
  EXPECT_EQ(gate->pages.size(), 1u);
  page->present(nav, false);
  ASSERT_EQ(page->presentedViewController(), nav);
  ASSERT_TRUE(ScreenDriver::tap("返回").ok);
  EXPECT_EQ(blocks, 1);
  EXPECT_EQ(page->presentedViewController(), nullptr);

  // Without a block the back button dismisses, animated.
  auto second = std::make_shared<NavigablePage>();
  auto plain = ZQRCustomNav::initWithVc(second, "", nullptr);
  page->present(plain, false);
  ASSERT_TRUE(ScreenDriver::tap("返回").ok);
  // The presented controller goes away only when the transition has run its full time, so the
  // clock must move first.
  advance(uikit::ViewController::kTransitionDuration);
  EXPECT_EQ(page->presentedViewController(), nullptr);

  // A root page that offers neither still gets a working controller, and a logout closes it.
  auto bare = std::make_shared<uikit::ViewController>();
  auto closed = ZQRCustomNav::initWithVc(bare, "x", nullptr);
  page->present(closed, false);
  ASSERT_EQ(page->presentedViewController(), closed);
  // The gate closes what was registered with it, so no back button is needed here. This close is
  // animated as well, hence the wait.
  gate->sweep();
  advance(uikit::ViewController::kTransitionDuration);
  EXPECT_EQ(page->presentedViewController(), nullptr);
}

}  // namespace
}  // namespace qf::ui
