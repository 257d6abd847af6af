/*
 * Shows one child page at a time together with a tab bar and moves between pages on taps or calls.
 * A tap travels from the bar's onSelect to userSelect, which consults the delegate and then uses
 * switchTo; setSelectedIndex goes to switchTo directly. The selected index is the shared state: it
 * picks the page whose view is in the hierarchy and the button that is highlighted. layoutContent
 * then sizes page and bar, and does nothing until the view is loaded.
 */
#include "platform/ui/TabBarController.h"

#include <algorithm>

#include "platform/ui/MainThread.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"

namespace qf::uikit {
namespace {

class TabBarView : public View {
 public:
  using View::View;
  std::string className() const override { return "TabBarView"; }
  void layoutSubviews() override {
    // The controller places page and bar first, so the base layout pass runs with their new
    // frames.
    if (auto tab = std::dynamic_pointer_cast<TabBarController>(owningViewController())) tab->layoutContent();
    View::layoutSubviews();
  }
};

}  // namespace

TabBarController::TabBarController() : tabBar_(std::make_shared<TabBar>()) {}

void TabBarController::loadView() {
  setView(std::make_shared<TabBarView>(Screen::bounds()));
  std::weak_ptr<TabBarController> weak = std::static_pointer_cast<TabBarController>(sharedController());
  // The controller owns the bar and the bar owns this closure, so a strong capture would keep the
  // controller alive.
  tabBar_->onSelect = [weak](size_t index) {
    if (auto t = weak.lock()) t->userSelect(index);
  };
  view()->addSubview(tabBar_);
  if (auto sel = selectedViewController()) view()->insertSubviewBelow(sel->view(), tabBar_);
  layoutContent();
}

void TabBarController::setViewControllers(std::vector<std::shared_ptr<ViewController>> controllers) {
  assertMainThread("TabBarController::setViewControllers");
  auto old = selectedViewController();
  bool onScreen = isVisible();
  for (auto& c : children_) {
    if (std::find(controllers.begin(), controllers.end(), c) == controllers.end()) {
      setParentOf(*c, nullptr);
      if (c->isViewLoaded() && isViewLoaded() && c->view()->superview() == view()) c->view()->removeFromSuperview();
    }
  }
  auto self = sharedController();
  for (auto& c : controllers) {
    // A page coming from another container leaves it first, so it has one parent at a time.
    if (c->parent() != self) {
      c->removeFromParent();
      setParentOf(*c, self);
    }
    if (auto nav = std::dynamic_pointer_cast<NavigationController>(c)) nav->adoptChildren();
  }
  children_ = std::move(controllers);
  // Selection is kept by index, not by page: with index 2 and two new pages it falls back to 0,
  // and a different page at the same index is treated as a switch below.
  if (selected_ >= children_.size()) selected_ = 0;
  auto now = selectedViewController();
  if (old != now && isViewLoaded()) {
    if (onScreen && old) old->beginAppearanceTransition(false, false);
    if (old && old->isViewLoaded() && old->view()->superview() == view()) old->view()->removeFromSuperview();
    if (now) view()->insertSubviewBelow(now->view(), tabBar_);
    if (onScreen && now) now->beginAppearanceTransition(true, false);
    if (onScreen && old) old->endAppearanceTransition(false);
    if (onScreen && now) now->endAppearanceTransition(true);
  }
  std::vector<const TabBarItem*> items;
  for (auto& c : children_) items.push_back(&c->tabBarItem());
  tabBar_->setItems(items);
  tabBar_->setSelectedIndex(selected_);
  layoutContent();
}

std::shared_ptr<ViewController> TabBarController::selectedViewController() const {
  return selected_ < children_.size() ? children_[selected_] : nullptr;
}

void TabBarController::setSelectedViewController(const std::shared_ptr<ViewController>& controller) {
  auto it = std::find(children_.begin(), children_.end(), controller);
  if (it != children_.end()) setSelectedIndex(static_cast<size_t>(it - children_.begin()));
}

void TabBarController::setSelectedIndex(size_t index) {
  if (index >= children_.size() || index == selected_) return;
  switchTo(index);
}

void TabBarController::switchTo(size_t index) {
  assertMainThread("TabBarController::setSelectedIndex");
  auto old = selectedViewController();
  selected_ = index;
  auto now = selectedViewController();
  tabBar_->setSelectedIndex(index);
  // Before the view is loaded the index alone is recorded; loadView puts the selected page in
  // place later.
  if (!isViewLoaded()) return;
  bool onScreen = isVisible();
  if (onScreen && old) old->beginAppearanceTransition(false, false);
  if (onScreen && now) now->beginAppearanceTransition(true, false);
  if (old && old->isViewLoaded() && old->view()->superview() == view()) old->view()->removeFromSuperview();
  if (now) view()->insertSubviewBelow(now->view(), tabBar_);
  layoutContent();
  if (onScreen && old) old->endAppearanceTransition(false);
  if (onScreen && now) now->endAppearanceTransition(true);
}

bool TabBarController::userSelect(size_t index) {
  if (index >= children_.size()) return false;
  // Keeps the controller alive through delegate calls that might release it.
  auto keep = sharedController();
  auto target = children_[index];
  if (auto d = delegate_.lock(); d && !d->shouldSelect(*this, *target)) return false;
  if (index == selected_) {
    if (auto nav = std::dynamic_pointer_cast<NavigationController>(target)) nav->popToRoot(true);
  } else {
    switchTo(index);
  }
  // Locked again because the calls above may have released or replaced the delegate.
  if (auto d = delegate_.lock()) d->didSelect(*this, *target);
  return true;
}

bool TabBarController::isTabBarHidden() const {
  auto sel = selectedViewController();
  auto nav = std::dynamic_pointer_cast<NavigationController>(sel);
  if (!nav) return false;
  auto stack = nav->viewControllers();
  // Starts at 1 because the root page was not pushed. A hiding page lower in the stack still
  // counts, so the bar stays hidden for pages pushed on top of it.
  for (size_t i = 1; i < stack.size(); ++i) {
    if (stack[i]->hidesBottomBarWhenPushed) return true;
  }
  return false;
}

std::vector<std::shared_ptr<ViewController>> TabBarController::childrenForAppearance() const {
  if (auto s = selectedViewController()) return {s};
  return {};
}

void TabBarController::layoutContent() {
  if (!isViewLoaded()) return;
  auto& v = view();
  Rect b = v->bounds();
  bool hideBar = isTabBarHidden();
  tabBar_->hidden = hideBar;
  // In a view 568 points high the bar sits at 519 and the page is 519 high, or 568 with the bar
  // hidden.
  tabBar_->setFrame({0, b.height() - TabBar::kHeight, b.width(), TabBar::kHeight});
  double h = hideBar ? b.height() : b.height() - TabBar::kHeight;
  if (auto sel = selectedViewController(); sel && sel->isViewLoaded() && sel->view()->superview() == v) {
    sel->view()->setFrame({0, 0, b.width(), h});
  }
  std::vector<const TabBarItem*> items;
  for (auto& c : children_) items.push_back(&c->tabBarItem());
  // The counts can differ when a layout runs after setViewControllers replaced children_ but
  // before setItems. Title and badge are refreshed here; images, tag and enabled state wait for
  // setItems.
  if (items.size() == tabBar_->buttons().size()) {
    for (size_t i = 0; i < items.size(); ++i) {
      auto& btn = tabBar_->buttons()[i];
      if (btn->titleForState(Normal).value_or("") != items[i]->title) btn->setTitle(items[i]->title);
      btn->badge = items[i]->badgeValue;
    }
  }
}

}  // namespace qf::uikit
