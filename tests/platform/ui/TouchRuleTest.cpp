#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ui/Button.h"
#include "platform/ui/PanGestureRecognizer.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TouchInjector.h"
#include "tests/platform/ui/UiFixture.h"

namespace qf::uikit::test {
namespace {

// A view inside a scroll view's content that logs its touches; a keeping
// one answers them itself, a plain one also passes them up the chain.
class TouchProbe : public View {
 public:
  TouchProbe(Rect frame, bool keeps) : View(frame), keeps_(keeps) {}
  std::vector<std::string> events;
  void touchesBegan(const std::vector<Touch>& t) override {
    events.push_back("began");
    if (!keeps_) View::touchesBegan(t);
  }
  void touchesMoved(const std::vector<Touch>& t) override {
    if (!keeps_) View::touchesMoved(t);
  }
  void touchesEnded(const std::vector<Touch>& t) override {
    events.push_back("ended");
    if (!keeps_) View::touchesEnded(t);
  }
  void touchesCancelled(const std::vector<Touch>& t) override {
    events.push_back("cancelled");
    if (!keeps_) View::touchesCancelled(t);
  }

 private:
  bool keeps_;
};

enum class Content { Plain, Keeping, Control };
enum class Setup { Single, NoCancel, Nested, Pan };

struct DragCase {
  const char* name;
  Content content;
  Setup setup;
  Point to;  // the drag starts at (187, 164), on the content
  bool takenOver;
  Point outerOffset;
  Point innerOffset;
};

class TouchRuleTest : public UiFixture {
 protected:
  std::shared_ptr<ViewController> page = std::make_shared<ViewController>();
  std::shared_ptr<Window> window;
  void SetUp() override {
    UiFixture::SetUp();
    window = showWindow(page);
  }
};

TEST_F(TouchRuleTest, TheNearestScrollViewMovingAlongADragTakesItFromItsContent) {
  const std::vector<DragCase> cases = {
      {"plain, along", Content::Plain, Setup::Single, {187, 84}, true, {0, 80}, {}},
      {"keeping, along", Content::Keeping, Setup::Single, {187, 84}, true, {0, 80}, {}},
      {"control, along", Content::Control, Setup::Single, {187, 84}, true, {0, 80}, {}},
      {"keeping, across", Content::Keeping, Setup::Single, {267, 164}, false, {0, 0}, {}},
      {"control, across", Content::Control, Setup::Single, {267, 164}, false, {0, 0}, {}},
      {"keeping, within the slop", Content::Keeping, Setup::Single, {187, 156}, false, {0, 0}, {}},
      {"control, within the slop", Content::Control, Setup::Single, {187, 156}, false, {0, 0}, {}},
      {"keeping, content touches kept", Content::Keeping, Setup::NoCancel, {187, 84}, false, {0, 0}, {}},
      {"control, content touches kept", Content::Control, Setup::NoCancel, {187, 84}, false, {0, 0}, {}},
      {"nested, vertical to the outer", Content::Keeping, Setup::Nested, {187, 84}, true, {0, 80}, {0, 0}},
      {"nested, horizontal to the inner", Content::Keeping, Setup::Nested, {107, 164}, true, {0, 0}, {80, 0}},
      {"nested plain, horizontal to the inner", Content::Plain, Setup::Nested, {107, 164}, true, {0, 0}, {80, 0}},
      {"recognised pan", Content::Keeping, Setup::Pan, {187, 84}, false, {0, 0}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    for (auto& v : page->view()->subviews()) v->removeFromSuperview();
    auto outer = std::make_shared<ScrollView>(Rect{0, 64, 375, 300});
    outer->setContentSize({375, 1000});
    outer->canCancelContentTouches = c.setup != Setup::NoCancel;
    page->view()->addSubview(outer);
    std::shared_ptr<View> holder = outer;
    std::shared_ptr<ScrollView> inner;
    if (c.setup == Setup::Nested) {
      inner = std::make_shared<ScrollView>(Rect{0, 50, 375, 150});
      inner->setContentSize({1000, 150});
      outer->addSubview(inner);
      holder = inner;
    }
    Rect frame = c.setup == Setup::Nested ? Rect{0, 0, 1000, 150} : Rect{0, 50, 375, 150};
    std::shared_ptr<TouchProbe> probe;
    std::shared_ptr<Button> button;
    int taps = 0;
    if (c.content == Content::Control) {
      button = std::make_shared<Button>(frame);
      button->addAction([&](Control&) { ++taps; }, TouchUpInside);
      holder->addSubview(button);
    } else {
      probe = std::make_shared<TouchProbe>(frame, c.content == Content::Keeping);
      holder->addSubview(probe);
    }
    std::vector<GestureRecognizer::State> panStates;
    if (c.setup == Setup::Pan) {
      auto pan = std::make_shared<PanGestureRecognizer>();
      pan->addAction([&](GestureRecognizer& r) { panStates.push_back(r.state()); });
      probe->addGestureRecognizer(pan);
    }

    ASSERT_TRUE(TouchInjector::drag(page->view(), {187, 164}, c.to, 4));

    EXPECT_EQ(outer->contentOffset(), c.outerOffset);
    if (inner) {
      EXPECT_EQ(inner->contentOffset(), c.innerOffset);
    }
    if (button) {
      EXPECT_EQ(taps, c.takenOver ? 0 : 1);
      EXPECT_FALSE(button->highlighted());
    } else if (c.setup == Setup::Pan) {
      ASSERT_FALSE(panStates.empty());
      EXPECT_EQ(panStates.back(), GestureRecognizer::State::Ended);
    } else {
      std::vector<std::string> expected{"began", c.takenOver ? "cancelled" : "ended"};
      EXPECT_EQ(probe->events, expected);
    }
  }
}

}  // namespace
}  // namespace qf::uikit::test
