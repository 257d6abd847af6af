/*
 * Checks that layouts registered under a name can be loaded as ready-made object trees. A builder
 * function receives an optional owner and returns a LayoutLoad, which carries the top-level
 * objects in order and the named outlets; loading runs the builder again, so two loads share no
 * views. Registrations go through static calls and outlast a single test object, so the tests have
 * to take their names out again.
 */
#include <gtest/gtest.h>

#include "platform/ui/Label.h"
#include "platform/ui/LayoutResources.h"
#include "platform/ui/TapGestureRecognizer.h"
#include "tests/platform/ui/UiFixture.h"

namespace qf::uikit::test {
namespace {

// A card layout: a view holding a label pinned inside it, plus a second
// top-level view; the label is also connected to the owner page.
class CardPage : public ViewController {
 public:
  std::weak_ptr<Label> nameLabel;
};

LayoutLoad buildCard(const std::shared_ptr<Responder>& owner) {
  LayoutLoad load;
  auto card = std::make_shared<View>(Rect{0, 0, 200, 80});
  auto label = std::make_shared<Label>();
  // The label joins the card before it is pinned, because a constraint between two views is
  // installed on their common ancestor.
  card->addSubview(label);
  auto top = label->pin(LayoutAttribute::Top, card, LayoutAttribute::Top, 8);
  auto tap = std::make_shared<TapGestureRecognizer>();
  card->addGestureRecognizer(tap);
  load.topLevelObjects = {card, std::make_shared<View>(Rect{0, 0, 10, 10})};
  load.connect("nameLabel", label);
  load.connect("topConstraint", top);
  load.connect("tap", tap);
  // The cast gives null for a missing owner or one of another type, so the same builder also
  // serves a load without a page.
  if (auto page = std::dynamic_pointer_cast<CardPage>(owner)) page->nameLabel = label;
  return load;
}

class LayoutResourcesTest : public UiFixture {
 protected:
  void TearDown() override {
    // UnknownAndReplacedLayouts expects "Card" to be unknown when it starts, so no registration
    // may survive a test.
    LayoutResources::unregisterLayout("Card");
    UiFixture::TearDown();
  }
};

TEST_F(LayoutResourcesTest, LoadsFreshObjectsInOrderWithTheirOutlets) {
  LayoutResources::registerLayout("Card", buildCard);
  ASSERT_TRUE(LayoutResources::hasLayout("Card"));
  auto page = std::make_shared<CardPage>();

  auto a = LayoutResources::load("Card", page);
  ASSERT_EQ(a.topLevelObjects.size(), 2u);
  EXPECT_EQ(a.first()->frame().width(), 200);
  EXPECT_EQ(a.last()->frame().width(), 10);
  auto label = a.outlet<Label>("nameLabel");
  ASSERT_TRUE(label);
  EXPECT_EQ(label->superview(), a.first());
  EXPECT_EQ(page->nameLabel.lock(), label);
  ASSERT_TRUE(a.outlet<LayoutConstraint>("topConstraint"));
  EXPECT_EQ(a.outlet<LayoutConstraint>("topConstraint")->constant(), 8);
  EXPECT_TRUE(a.outlet<TapGestureRecognizer>("tap"));
  // Another kind, or a name the layout does not have, gives nothing.
  EXPECT_FALSE(a.outlet<LayoutConstraint>("nameLabel"));
  EXPECT_FALSE(a.outlet<View>("missing"));

  auto b = LayoutResources::load("Card");
  ASSERT_EQ(b.topLevelObjects.size(), 2u);
  EXPECT_NE(b.first(), a.first());
  EXPECT_NE(b.outlet<Label>("nameLabel"), label);
  // The second load had no owner, so the page still points at the first label, which the card in a
  // keeps alive.
  EXPECT_EQ(page->nameLabel.lock(), label);
}

TEST_F(LayoutResourcesTest, UnknownAndReplacedLayouts) {
  auto none = LayoutResources::load("Card");
  EXPECT_TRUE(none.empty());
  EXPECT_FALSE(none.first());
  EXPECT_FALSE(none.last());

  LayoutResources::registerLayout("Card", buildCard);
  LayoutResources::registerLayout("Card", [](const std::shared_ptr<Responder>&) {
    LayoutLoad load;
    // The null entry is dropped on loading, which leaves one object that is both first and last.
    load.topLevelObjects = {nullptr, std::make_shared<Label>()};
    return load;
  });
  auto replaced = LayoutResources::load("Card");
  ASSERT_EQ(replaced.topLevelObjects.size(), 1u);
  EXPECT_EQ(replaced.first()->className(), "Label");

  LayoutResources::unregisterLayout("Card");
  EXPECT_FALSE(LayoutResources::hasLayout("Card"));
  EXPECT_TRUE(LayoutResources::load("Card").empty());
}

TEST_F(LayoutResourcesTest, ALayoutMayLoadAnotherWhileItBuilds) {
  LayoutResources::registerLayout("Card", buildCard);
  LayoutResources::registerLayout("Board", [](const std::shared_ptr<Responder>& owner) {
    LayoutLoad load;
    auto board = std::make_shared<View>();
    // Load is re-entered here while the outer load is still running its builder. The inner
    // LayoutLoad is a temporary, and the card lives on because the board now holds it.
    board->addSubview(LayoutResources::load("Card", owner).first());
    load.topLevelObjects = {board};
    return load;
  });
  auto board = LayoutResources::load("Board");
  ASSERT_FALSE(board.empty());
  EXPECT_EQ(board.first()->subviews().size(), 1u);
  LayoutResources::unregisterLayout("Board");
}

}  // namespace
}  // namespace qf::uikit::test
