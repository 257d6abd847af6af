/*
 * Keeps a stack of pages, shows the last one and places a navigation bar over it. Push, the pops
 * and setViewControllers all work out a complete new stack and hand it to transition, which moves
 * parents, swaps children_ and then deals with views, appearance calls and the delegate.
 * layoutContent turns the current stack and bar flags into bar items and frames, and does nothing
 * until a view is loaded. Before that a change only alters the stack, and loadView picks up
 * whatever page is on top by then.
 */
#include "platform/ui/NavigationController.h"

#include <algorithm>

#include "platform/ui/MainThread.h"
#include "platform/ui/PanGestureRecognizer.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TabBarController.h"

namespace qf::uikit {
namespace {

// The controller's root view lays the bar and the top page out on every pass.
class NavigationView : public View {
 public:
  using View::View;
  std::string className() const override { return "NavigationView"; }
  // setNavigationBarHidden only marks the view as needing layout, so this pass is where a changed
  // bar flag takes effect.
  void layoutSubviews() override {
    if (auto nav = std::dynamic_pointer_cast<NavigationController>(owningViewController())) nav->layoutContent();
    View::layoutSubviews();
  }
};

}  // namespace

NavigationController::NavigationController(std::shared_ptr<ViewController> root)
    : bar_(std::make_shared<NavigationBar>()), popGesture_(std::make_shared<PanGestureRecognizer>()) {
  popGesture_->enabled = false;
  // Goes straight into children_ without parent calls; adoptChildren sets its parent later.
  if (root) children_.push_back(root);
}

void NavigationController::adoptChildren() {
  auto self = std::static_pointer_cast<NavigationController>(sharedController());
  for (auto& c : children_) {
    if (c->parent() != self) setParentOf(*c, self);
  }
}

// setView has to come first, because layoutContent returns early while no view is loaded.
void NavigationController::loadView() {
  setView(std::make_shared<NavigationView>(Screen::bounds()));
  adoptChildren();
  auto self = std::static_pointer_cast<NavigationController>(sharedController());
  // The controller owns the bar and the bar owns this callback, so a strong pointer here would
  // keep the controller alive for good.
  std::weak_ptr<NavigationController> weak = self;
  bar_->onBack = [weak] {
    if (auto n = weak.lock()) n->pop(true);
  };
  // The bar is added after the page so that it lies above it.
  if (auto top = topViewController()) view()->addSubview(top->view());
  view()->addSubview(bar_);
  layoutContent();
}

void NavigationController::viewWillAppear(bool animated) {
  ViewController::viewWillAppear(animated);
  auto top = topViewController();
  // appearedOnce_ stays false until viewDidAppear has run, so the first appearance gives both
  // willShow and didShow, and later ones, such as a return from another screen, give neither.
  if (auto d = delegate_.lock(); d && top && !appearedOnce_) d->willShow(*this, *top, animated);
}

void NavigationController::viewDidAppear(bool animated) {
  ViewController::viewDidAppear(animated);
  auto top = topViewController();
  if (auto d = delegate_.lock(); d && top && !appearedOnce_) d->didShow(*this, *top, animated);
  appearedOnce_ = true;
}

// Looks one level deep: a page presented by the presented page is not followed.
std::shared_ptr<ViewController> NavigationController::visibleViewController() const {
  auto top = topViewController();
  if (!top) return nullptr;
  if (auto p = top->presentedViewController()) return p;
  return top;
}

std::vector<std::shared_ptr<ViewController>> NavigationController::childrenForAppearance() const {
  if (auto top = topViewController()) return {top};
  return {};
}

void NavigationController::layoutContent() {
  if (!isViewLoaded()) return;
  auto& v = view();
  Rect b = v->bounds();
  std::vector<std::shared_ptr<NavigationItem>> items;
  for (auto& c : children_) {
    // An aliasing pointer: it points at the item inside the page but shares ownership of the page,
    // so an item held by the bar cannot dangle after a pop.
    auto shared = std::shared_ptr<NavigationItem>(c, &c->navigationItem());
    items.push_back(shared);
  }
  // Compares pointers, not contents: the same pages in the same order count as equal even when a
  // title has changed.
  if (items != bar_->items()) {
    bar_->setItems(items);
  } else {
    // The pages' items are plain fields: the bar reads them afresh.
    bar_->setNeedsLayout();
  }
  bar_->hidden = barHidden_;
  bar_->setFrame({0, 20, b.width(), NavigationBar::kHeight});
  // With bounds of 320 x 480 and an opaque bar showing, the page gets (0, 64, 320, 416); with the
  // bar hidden or translucent it gets the full 320 x 480.
  bool below = !barHidden_ && !bar_->isTranslucent();
  double top = below ? 20 + NavigationBar::kHeight : 0;
  for (auto& c : children_) {
    // After a push the covered page is still a subview until the transition ends, so it is laid
    // out here along with the new top.
    if (c->isViewLoaded() && c->view()->superview() == v) c->view()->setFrame({0, top, b.width(), b.height() - top});
  }
  // transition adds a new top's view after the bar, which would leave the bar covered.
  if (bar_->superview() == v) v->bringSubviewToFront(bar_);
}

void NavigationController::setNavigationBarHidden(bool hidden, bool) {
  barHidden_ = hidden;
  if (isViewLoaded()) view()->setNeedsLayout();
}

void NavigationController::push(const std::shared_ptr<ViewController>& controller, bool animated) {
  if (!controller || controller.get() == this || controller->parent()) return;
  // The parent test above misses the constructor's root while it has not been adopted yet; this
  // search catches it.
  if (std::find(children_.begin(), children_.end(), controller) != children_.end()) return;
  // Works on a copy, since transition compares the new stack with the old one still in children_.
  auto stack = children_;
  stack.push_back(controller);
  transition(std::move(stack), animated);
}

std::shared_ptr<ViewController> NavigationController::pop(bool animated) {
  if (children_.size() < 2) return nullptr;
  // Passes a reference into children_, which transition replaces; popTo must not read its argument
  // after that call.
  auto popped = popTo(children_[children_.size() - 2], animated);
  return popped.empty() ? nullptr : popped.front();
}

// Returns the removed pages, top first: popping A, B, C, D to B gives D, C. An unknown page, or
// the one already on top, gives an empty list and no transition.
std::vector<std::shared_ptr<ViewController>> NavigationController::popTo(
    const std::shared_ptr<ViewController>& controller, bool animated) {
  auto it = std::find(children_.begin(), children_.end(), controller);
  if (it == children_.end() || it + 1 == children_.end()) return {};
  std::vector<std::shared_ptr<ViewController>> popped(it + 1, children_.end());
  std::reverse(popped.begin(), popped.end());
  transition(std::vector<std::shared_ptr<ViewController>>(children_.begin(), it + 1), animated);
  return popped;
}

std::vector<std::shared_ptr<ViewController>> NavigationController::popToRoot(bool animated) {
  if (children_.empty()) return {};
  return popTo(children_.front(), animated);
}

void NavigationController::setViewControllers(std::vector<std::shared_ptr<ViewController>> controllers, bool animated) {
  // Nulls, this controller and repeats are dropped, the first place winning: A, null, B, A becomes
  // A, B. An empty result is allowed and leaves no top page.
  std::vector<std::shared_ptr<ViewController>> clean;
  for (auto& c : controllers) {
    if (c && c.get() != this && std::find(clean.begin(), clean.end(), c) == clean.end()) clean.push_back(c);
  }
  transition(std::move(clean), animated);
}

void NavigationController::transition(std::vector<std::shared_ptr<ViewController>> stack, bool animated) {
  assertMainThread("NavigationController push, pop or setViewControllers");
  // Without this, a root not yet adopted would pass through the second loop below as if it were a
  // new page.
  adoptChildren();
  auto self = std::static_pointer_cast<NavigationController>(sharedController());
  auto oldTop = topViewController();
  // Leaving pages get their calls while children_ still holds the old stack, so
  // topViewController() still returns the old top to them.
  for (auto& c : children_) {
    if (std::find(stack.begin(), stack.end(), c) == stack.end()) {
      c->notifyPageGoingAway();
      c->willMoveToParent(nullptr);
      setParentOf(*c, nullptr);
      c->didMoveToParent(nullptr);
    }
  }
  for (auto& c : stack) {
    // A page that belongs to another parent is taken from it. push refuses such pages beforehand,
    // so this matters for setViewControllers.
    if (c->parent().get() != this) {
      c->removeFromParent();
      c->willMoveToParent(this);
      setParentOf(*c, self);
      c->didMoveToParent(this);
    }
  }
  auto oldStack = std::move(children_);
  children_ = std::move(stack);
  auto newTop = topViewController();
  if (!isViewLoaded()) return;
  auto& v = view();
  // Pages that left the stack without being on top are simply dropped.
  for (auto& c : oldStack) {
    // The old top's view stays in place for now; the completion below removes it.
    if (c != oldTop && c != newTop && c->isViewLoaded() && c->view()->superview() == v) c->view()->removeFromSuperview();
  }
  // Only pages below the top changed, so there are no delegate or appearance calls.
  if (oldTop == newTop) {
    layoutContent();
    if (auto tab = tabBarController()) tab->layoutContent();
    return;
  }
  // Read once and captured below, so that each begin call gets its end call even if visibility
  // changes during the transition.
  bool onScreen = isVisible();
  if (newTop) {
    if (auto d = delegate_.lock()) d->willShow(*this, *newTop, animated);
    if (newTop->view()->superview() != v) v->addSubview(newTop->view());
  }
  if (onScreen) {
    if (oldTop) oldTop->beginAppearanceTransition(false, animated);
    if (newTop) newTop->beginAppearanceTransition(true, animated);
  }
  // Runs after willShow, so a bar hidden or shown by the delegate there is already taken into
  // account.
  layoutContent();
  if (auto tab = tabBarController()) tab->layoutContent();
  std::weak_ptr<NavigationController> weak = self;
  // Holds both pages strongly, so a popped page lives until its end call, but the controller only
  // weakly.
  runTransition(animated && onScreen, [weak, oldTop, newTop, onScreen, animated] {
    auto nav = weak.lock();
    if (!nav) return;
    // Another transition may have put the old page back on top before this one ended; its view
    // must then stay.
    if (oldTop && oldTop != nav->topViewController() && oldTop->isViewLoaded() &&
        oldTop->view()->superview() == nav->view()) {
      oldTop->view()->removeFromSuperview();
    }
    if (onScreen) {
      if (oldTop) oldTop->endAppearanceTransition(false);
      if (newTop) newTop->endAppearanceTransition(true);
    }
    // didShow is skipped for a page that is no longer on top.
    if (newTop && newTop == nav->topViewController()) {
      if (auto d = nav->delegate_.lock()) d->didShow(*nav, *newTop, animated);
    }
  });
}

}  // namespace qf::uikit
