/*
 * Checks how views are arranged: constraint solving, subview order, tags, coordinate conversion,
 * the way from a view to its controller, and the rule that views change only on the main queue.
 * Most layout tests build a small tree, install constraints, force a pass with layoutIfNeeded and
 * compare frames worked out by hand. The tests with a window let the run loop do the pass instead.
 * The fixture supplies one container with one child already inside it, and a constraint between
 * two views needs such a common ancestor to be installed on.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <thread>

#include "platform/runtime/DispatchQueue.h"
#include "platform/ui/Label.h"
#include "platform/ui/LayoutConstraint.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TableView.h"
#include "platform/ui/View.h"
#include "platform/ui/driver/ScreenDriver.h"
#include "tests/platform/ui/UiFixture.h"

namespace qf::uikit::test {
namespace {

using A = LayoutAttribute;
using R = LayoutRelation;

class LayoutTest : public UiFixture {
 protected:
  // The container is in no window, so tests that use it call layoutIfNeeded themselves instead of
  // waiting for the run loop.
  std::shared_ptr<View> container = std::make_shared<View>(Rect{0, 0, 375, 667});
  std::shared_ptr<View> child = std::make_shared<View>();
  void SetUp() override {
    UiFixture::SetUp();
    container->addSubview(child);
  }
};

TEST_F(LayoutTest, PinnedEdgesFollowInsetsAndContainerResizes) {
  // The insets are top, left, bottom, right: width is 375 - 10 - 5 = 360 and height is 667 - 64 -
  // 20 = 583.
  child->pinEdges(container, {64, 10, 20, 5});
  container->layoutIfNeeded();
  EXPECT_EQ(child->frame(), Rect(10, 64, 360, 583));

  // The constraints stay installed over the resize, so the same insets now give 320 - 15 = 305 by
  // 568 - 84 = 484.
  container->setFrame({0, 0, 320, 568});
  container->layoutIfNeeded();
  EXPECT_EQ(child->frame(), Rect(10, 64, 305, 484));
}

TEST_F(LayoutTest, CentredIndicatorWithConstantMovesWhenConstantChanges) {
  child->setDimension(A::Width, 100);
  child->setDimension(A::Height, 100);
  child->pin(A::CenterX, container, A::CenterX);
  // This constraint is kept so its constant can change later. Centring gives x = (375 - 100) / 2 =
  // 137.5 and y = (667 - 100) / 2 = 283.5; a constant of 64 then moves y to 347.5 and leaves the
  // size alone.
  auto centreY = child->pin(A::CenterY, container, A::CenterY, 0);
  container->layoutIfNeeded();
  EXPECT_EQ(child->frame(), Rect(137.5, 283.5, 100, 100));

  centreY->setConstant(64);
  container->layoutIfNeeded();
  EXPECT_EQ(child->frame(), Rect(137.5, 347.5, 100, 100));
}

TEST_F(LayoutTest, SizeRelationsClampTheSizeTheEdgesAsk) {
  // Each row gives a width constraint and the width that should result. A limit the edges already
  // meet changes nothing, so at most 400 keeps 355, while at most 200 cuts it to 200 and at least
  // 400 stretches it.
  struct Case {
    R relation;
    double constant;
    double expectedWidth;
  };
  // Pinned left and right the child would be 355 wide.
  for (const Case& c : {Case{R::Equal, 100, 100}, Case{R::LessThanOrEqual, 200, 200},
                        Case{R::LessThanOrEqual, 400, 355}, Case{R::GreaterThanOrEqual, 400, 400},
                        Case{R::GreaterThanOrEqual, 10, 355}}) {
    auto box = std::make_shared<View>(Rect{0, 0, 375, 100});
    auto v = std::make_shared<View>();
    box->addSubview(v);
    v->pin(A::Left, box, A::Left, 10);
    // An exact width together with both edges would over-determine the axis, so the Equal row
    // leaves the right edge free.
    if (c.relation != R::Equal) v->pin(A::Right, box, A::Right, -10);
    v->setDimension(A::Width, c.constant, c.relation);
    box->layoutIfNeeded();
    EXPECT_DOUBLE_EQ(v->frame().width(), c.expectedWidth) << "constant " << c.constant;
    // When the limit wins over the edges, the left edge holds and the right one gives way.
    EXPECT_DOUBLE_EQ(v->frame().x(), 10);
  }
}

TEST_F(LayoutTest, SiblingChainAndIntrinsicLabelSize) {
  auto label = std::make_shared<Label>();
  label->font = Font::system(10);
  label->setText("abcd");  // 4 x 5 = 20 wide, 12 high
  container->addSubview(label);
  child->pin(A::Top, container, A::Top, 30);
  child->pin(A::Left, container, A::Left);
  child->setDimension(A::Height, 40);
  child->setDimension(A::Width, 50);
  // The label hangs on its sibling, not the container: y is 30 + 40 + 8 = 78 and x is 0 + 50 + 4 =
  // 54. It has no size constraints, so its text supplies the 20 by 12.
  label->pin(A::Top, child, A::Bottom, 8);
  label->pin(A::Left, child, A::Right, 4);
  container->layoutIfNeeded();
  EXPECT_EQ(label->frame(), Rect(54, 78, 20, 12));
}

TEST_F(LayoutTest, ConstraintsAreFoundByTheirFieldsAndRemoved) {
  auto width = child->setDimension(A::Width, 80);
  auto height = child->setDimension(A::Height, 30);
  auto left = child->pin(A::Left, container, A::Left, 5);

  // Size constraints live on the view; relations to other views on the common ancestor.
  ASSERT_EQ(child->constraints().size(), 2u);
  ASSERT_EQ(container->constraints().size(), 1u);
  EXPECT_EQ(left->installedOn(), container);

  std::shared_ptr<LayoutConstraint> found;
  for (auto& c : child->constraints()) {
    // The search goes by the constraint's fields alone, without the pointer setDimension returned.
    // Width sits on the same view and differs only in its first attribute.
    if (!c->hasSecondItem() && c->firstAttribute() == A::Height && c->firstItem() == child) found = c;
  }
  ASSERT_EQ(found, height);
  EXPECT_EQ(found->relation(), R::Equal);
  EXPECT_EQ(found->secondAttribute(), A::NotAnAttribute);
  EXPECT_EQ(found->secondItem(), nullptr);
  EXPECT_DOUBLE_EQ(found->constant(), 30);
  EXPECT_EQ(left->secondItem(), container);
  EXPECT_EQ(left->secondAttribute(), A::Left);

  child->removeConstraint(found);
  EXPECT_FALSE(found->isActive());
  ASSERT_EQ(child->constraints().size(), 1u);
  EXPECT_EQ(child->constraints().front(), width);
  // The hand-set height of 77 must survive the next pass now that its constraint is gone, while
  // the remaining constraints pull x back to 5 and width to 80.
  child->setFrame({0, 0, 10, 77});
  container->layoutIfNeeded();
  EXPECT_EQ(child->frame(), Rect(5, 0, 80, 77));  // height no longer held
}

TEST_F(LayoutTest, ConstraintToADeadViewIsSkippedAndHoldsNothing) {
  auto other = std::make_shared<View>(Rect{0, 0, 50, 50});
  container->addSubview(other);
  child->setFrame({1, 2, 3, 4});
  child->pin(A::Top, other, A::Bottom);
  std::weak_ptr<View> weakOther = other;
  // The superview's reference goes first and then the test's own. If the constraint held its
  // second item strongly, the view would still be alive at the check below.
  other->removeFromSuperview();
  other.reset();
  EXPECT_TRUE(weakOther.expired());
  container->layoutIfNeeded();
  EXPECT_EQ(child->frame(), Rect(1, 2, 3, 4));
}

TEST_F(LayoutTest, SubviewOrderOperations) {
  auto a = std::make_shared<View>(), b = std::make_shared<View>(), c = std::make_shared<View>();
  auto root = std::make_shared<View>();
  // Spells the subview order from back to front as letters, so that one string comparison checks
  // both membership and order.
  auto names = [&] {
    std::string s;
    for (auto& v : root->subviews()) s += v == a ? "a" : v == b ? "b" : v == c ? "c" : "?";
    return s;
  };
  root->addSubview(a);
  root->addSubview(b);
  root->insertSubviewBelow(c, a);
  EXPECT_EQ(names(), "cab");
  root->bringSubviewToFront(c);
  EXPECT_EQ(names(), "abc");
  root->sendSubviewToBack(b);
  EXPECT_EQ(names(), "bac");
  // Here b is already a child and sits before c, so its removal shifts the others. From "bac" it
  // leaves "ac" and then lands after c, giving "acb"; an index taken before the removal would be
  // one too high.
  root->insertSubviewAbove(b, c);
  EXPECT_EQ(names(), "acb");
  root->insertSubview(b, 0);
  EXPECT_EQ(names(), "bac");
  root->insertSubviewAbove(a, b);  // already just above: no change
  EXPECT_EQ(names(), "bac");
  c->removeFromSuperview();
  EXPECT_EQ(names(), "ba");
  EXPECT_EQ(c->superview(), nullptr);

  // Moving a view to another parent takes it out of the first.
  auto other = std::make_shared<View>();
  other->addSubview(a);
  EXPECT_EQ(names(), "b");
  EXPECT_EQ(a->superview(), other);

  // A cycle is refused.
  a->addSubview(other);
  EXPECT_TRUE(a->subviews().empty());
}

TEST_F(LayoutTest, TagLookUpIsDepthFirstWithSixtyFourBitTags) {
  auto root = std::make_shared<View>();
  auto first = std::make_shared<View>(), nested = std::make_shared<View>(), second = std::make_shared<View>();
  // The low 32 bits of this tag are exactly 7, so a look-up that cut tags to 32 bits would wrongly
  // find a view for tag 7 below.
  const int64_t big = (int64_t{1} << 40) + 7;
  nested->tag = big;
  second->tag = big;
  first->addSubview(nested);
  root->addSubview(first);
  root->addSubview(second);
  // Both nested and second carry the tag. The subtree of first is searched before its sibling
  // second, so the deeper view wins.
  EXPECT_EQ(root->viewWithTag(big), nested);
  EXPECT_EQ(root->viewWithTag(7), nullptr);
  root->tag = 3;
  // The search includes the view it is called on.
  EXPECT_EQ(root->viewWithTag(3), root);
}

TEST_F(LayoutTest, FrameConversionAcrossBranchesAndScrolledBounds) {
  auto root = std::make_shared<View>(Rect{0, 0, 375, 667});
  auto a = std::make_shared<View>(Rect{10, 20, 100, 100});
  auto b = std::make_shared<View>(Rect{5, 5, 50, 50});
  auto c = std::make_shared<View>(Rect{200, 300, 80, 80});
  root->addSubview(a);
  a->addSubview(b);
  root->addSubview(c);
  // Going up adds each origin: 1 + 5 + 10 = 16 and 1 + 5 + 20 = 26. Converting into c then
  // subtracts its origin of (200, 300), which gives (-184, -274).
  EXPECT_EQ(b->convertPointTo({1, 1}, root.get()), Point(16, 26));
  EXPECT_EQ(b->convertPointTo({1, 1}, c.get()), Point(-184, -274));
  EXPECT_EQ(c->convertRectFrom({0, 0, 10, 10}, b.get()), Rect(-185, -275, 10, 10));
  Rect scrolled = a->bounds();
  // A bounds origin of 40 scrolls the content of a up by 40, so the y of b's corner becomes 5 - 40
  // + 20 = -15 in the root.
  scrolled.origin = {0, 40};
  a->setBounds(scrolled);
  EXPECT_EQ(b->convertPointTo({0, 0}, root.get()), Point(15, -15));
}

// A page's root view answers its controller; a view deep inside finds the
// nearest one, also inside a pushed page and a presented one.
class NestedPage : public ViewController {
 public:
  std::string className() const override { return "NestedPage"; }
  std::shared_ptr<View> inner = std::make_shared<View>(Rect{0, 0, 10, 10});
  void viewDidLoad() override {
    // The holder keeps inner from being the page's own view or its direct child, so finding the
    // controller from inner takes a climb through several superviews.
    auto holder = std::make_shared<View>(Rect{0, 0, 50, 50});
    holder->addSubview(inner);
    view()->addSubview(holder);
  }
};

TEST_F(LayoutTest, OwningAndNearestControllerInPushedAndPresentedPages) {
  auto root = std::make_shared<NestedPage>();
  auto nav = std::make_shared<NavigationController>(root);
  auto window = showWindow(nav);
  auto pushed = std::make_shared<NestedPage>();
  nav->push(pushed, false);
  EXPECT_EQ(pushed->view()->owningViewController(), pushed);
  EXPECT_EQ(pushed->view()->nextResponder(), pushed);
  // The owner is known only to a controller's root view, so inner has none and needs the
  // nearest-controller search.
  EXPECT_EQ(pushed->inner->owningViewController(), nullptr);
  EXPECT_EQ(pushed->inner->nearestViewController(), pushed);
  EXPECT_EQ(pushed->navigationController(), nav);

  auto presented = std::make_shared<NestedPage>();
  pushed->present(presented, false);
  EXPECT_EQ(presented->inner->nearestViewController(), presented);
  // The presenter reported is the enclosing navigation controller, although present was called on
  // the pushed page. The pushed page still answers for what is presented, and the presented page
  // itself is in no navigation stack.
  EXPECT_EQ(presented->presentingViewController(), nav);
  EXPECT_EQ(pushed->presentedViewController(), presented);
  EXPECT_EQ(presented->navigationController(), nullptr);
  // The nav bar's own views belong to the navigation controller's tree.
  EXPECT_EQ(nav->navigationBar()->nearestViewController(), nav);
  // A view outside any page has none.
  EXPECT_EQ(std::make_shared<View>()->nearestViewController(), nullptr);
}

#ifndef NDEBUG
TEST_F(LayoutTest, UiWorkOffTheMainLoopStopsADebugBuild) {
  // In this style the death test child starts the test binary afresh and runs this test up to the
  // statement, instead of continuing from a bare fork, which is unreliable once threads exist.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_DEATH(
      {
        // The child dies without a TearDown: its sandbox goes first.
        std::filesystem::remove_all(sandboxRoot());
        std::thread worker([&] { container->addSubview(std::make_shared<View>()); });
        worker.join();
      },
      "View::insertSubview called off the main queue");

  // A background task in Virtual mode runs on the main thread, yet is no
  // place for any change of a view either: each names itself.
  auto label = std::make_shared<Label>(Rect{0, 0, 100, 20});
  container->addSubview(label);
  // The constraint is installed here, on the main queue, so that its case below tests setConstant
  // and not the installation.
  auto width = label->setDimension(A::Width, 100);
  auto table = std::make_shared<TableView>(Rect{0, 100, 375, 300});
  container->addSubview(table);
  struct Case {
    const char* call;
    std::function<void()> change;
  };
  // The call name serves as the trace label and as the start of the expected message. It names the
  // operation that checks the queue, so setDimension appears as LayoutConstraint::activate.
  // Assignments to hidden and alpha are checked as well, although they read like plain fields.
  const Case cases[] = {
      {"Label::setText", [&] { label->setText("late"); }},
      {"Label::setAttributedText", [&] { label->setAttributedText(AttributedString("late")); }},
      {"View::setFrame", [&] { child->setFrame({0, 0, 10, 10}); }},
      {"View::hidden", [&] { child->hidden = true; }},
      {"View::alpha", [&] { child->alpha = 0.5; }},
      {"LayoutConstraint::setConstant", [&] { width->setConstant(50); }},
      {"LayoutConstraint::activate", [&] { child->setDimension(A::Height, 10); }},
      {"View::addConstraint", [&] { child->addConstraint(LayoutConstraint::size(child, A::Height, 10)); }},
      {"TableView::reloadData", [&] { table->reloadData(); }},
      {"View::removeFromSuperview", [&] { child->removeFromSuperview(); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.call);
    // Each change runs in its own child process, so the parent's views stay as they were and one
    // case can't affect the next.
    EXPECT_DEATH(
        {
          std::filesystem::remove_all(sandboxRoot());
          auto queue = qf::platform::DispatchQueue::makeSerial("test.ui");
          queue->async(c.change);
          runUntilIdle();
        },
        std::string(c.call) + " called off the main queue");
  }
}
#endif


// Counts its finished layout passes, so a test can tell a pass that ran from one that was skipped
// even when the frames come out the same.
class CountingView : public View {
 public:
  using View::View;
  int layouts = 0;
  void layoutSubviews() override {
    View::layoutSubviews();
    ++layouts;
  }
};

// Layout is a pass of the main loop over what is marked: looking at the
// screen changes nothing, and a change is laid out without anyone looking.
TEST_F(LayoutTest, LayoutIsAPassOfTheLoopOverMarkedViews) {
  auto page = std::make_shared<ViewController>();
  auto window = showWindow(page);
  auto counted = std::make_shared<CountingView>(Rect{0, 0, 200, 200});
  page->view()->addSubview(counted);
  auto inner = std::make_shared<View>();
  counted->addSubview(inner);
  auto width = inner->setDimension(A::Width, 50);
  inner->setDimension(A::Height, 50);
  runUntilIdle();
  // Adding the views and two constraints marked the tree several times, yet one pass settles it.
  EXPECT_EQ(counted->layouts, 1);
  EXPECT_EQ(inner->frame(), Rect(0, 0, 50, 50));

  driver::ScreenDriver::dump();
  driver::ScreenDriver::visibleTexts();
  // Nothing is marked at this point, so even an explicit request must not lay out again.
  window->layoutIfNeeded();
  EXPECT_EQ(counted->layouts, 1) << "looking re-ran layout";

  width->setConstant(80);
  runUntilIdle();
  EXPECT_EQ(inner->frame(), Rect(0, 0, 80, 50)) << "a changed constraint waited for a query";
  EXPECT_EQ(counted->layouts, 2);
  counted->setNeedsLayout();
  counted->setNeedsLayout();
  runUntilIdle();
  EXPECT_EQ(counted->layouts, 3) << "marks are coalesced into one pass";
}

// Added last to first, so that each view is placed before the one it hangs on.
TEST_F(LayoutTest, ChainOfSiblingsSettles) {
  // Subview order is chain[3] to chain[0], the reverse of the dependencies. One walk in subview
  // order would place each view from a neighbour that hasn't been placed yet.
  std::vector<std::shared_ptr<View>> chain;
  for (int i = 0; i < 4; ++i) chain.push_back(std::make_shared<View>());
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) container->addSubview(*it);
  chain[0]->pin(A::Left, container, A::Left, 10);
  for (size_t i = 0; i < chain.size(); ++i) {
    if (i > 0) chain[i]->pin(A::Leading, chain[i - 1], A::Trailing, 8);
    chain[i]->setDimension(A::Width, 50);
    chain[i]->pin(A::Top, container, A::Top, 20);
    chain[i]->setDimension(A::Height, 30);
  }
  container->layoutIfNeeded();
  std::vector<double> xs;
  for (auto& v : chain) xs.push_back(v->frame().x());
  // Each step adds a width of 50 and a gap of 8: 10, 68, 126, 184.
  EXPECT_EQ(xs, (std::vector<double>{10, 68, 126, 184}));
}

TEST_F(LayoutTest, OptionalConstraintsGiveWayAndContradictionsAreReported) {
  // Required right edge and width fix the axis; the optional left edge yields.
  auto left = LayoutConstraint::make(child, A::Left, R::Equal, container, A::Left, 1, 0);
  left->priority = 250;
  left->activate();
  child->pin(A::Right, container, A::Right, -10);
  child->setDimension(A::Width, 100);
  // Optional height where nothing required says otherwise.
  auto height = LayoutConstraint::size(child, A::Height, 40);
  height->priority = 750;
  height->activate();
  child->pin(A::Top, container, A::Top, 5);
  container->layoutIfNeeded();
  // The right edge is at 375 - 10 = 365, so a width of 100 puts x at 265 and overrules the
  // optional left edge at 0. The optional height of 40 has no required rival and holds.
  EXPECT_EQ(child->frame(), Rect(265, 5, 100, 40));
  EXPECT_FALSE(hasReport("contradict"));

  // The identifier is set before the clash because the report uses it to name the view.
  child->accessibilityIdentifier = "box";
  child->setDimension(A::Height, 60);
  // Heights of 60 and 70 are both required, so neither can yield. The earlier optional 40 isn't
  // part of the contradiction.
  child->setDimension(A::Height, 70);
  container->layoutIfNeeded();
  EXPECT_TRUE(hasReport("required constraints of <View> \"box\" contradict each other on the vertical axis"));
}

}  // namespace
}  // namespace qf::uikit::test
