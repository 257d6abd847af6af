/*
 * Runs a page's life: its view is made on first use, children and presented pages are linked to
 * it, and its appearance hooks follow a four-state machine. present() and dismiss() start from the
 * root of the parent chain, where the presentation links are kept; they change links and views,
 * begin the appearance changes, then let runTransition() finish now or later. An animated finish
 * can come after the pages have changed again, so the finishing steps check links and states
 * afresh.
 */
#include "platform/ui/ViewController.h"

#include <algorithm>

#include "platform/runtime/RunLoop.h"
#include "platform/ui/MainThread.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"
#include "platform/ui/ShownText.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/Window.h"

namespace qf::uikit {

ViewController::ViewController() = default;
ViewController::~ViewController() = default;

// loading_ stops a loadView() that asks for view() from starting a second load; such a call gets
// the still empty pointer. If loadView() sets no view, a plain one with the screen's bounds stands
// in before viewDidLoad() runs.
const std::shared_ptr<View>& ViewController::view() {
  if (!view_ && !loading_) {
    assertMainThread("ViewController::view (loading the view)");
    loading_ = true;
    loadView();
    if (!view_) view_ = std::make_shared<View>(Screen::bounds());
    view_->viewController_ = sharedController();
    loading_ = false;
    viewDidLoad();
  }
  return view_;
}

void ViewController::setView(std::shared_ptr<View> view) {
  if (view_ == view) return;
  if (view_) {
    view_->viewController_.reset();
    if (view && view_->superview()) {
      auto parent = view_->superview();
      view->setFrame(view_->frame());
      // The new view goes in while the old one is still there, because the old one marks its place
      // among the siblings.
      parent->insertSubviewAbove(view, view_);
      view_->removeFromSuperview();
    }
  }
  view_ = std::move(view);
  if (view_) view_->viewController_ = sharedController();
}

void ViewController::loadView() { setView(std::make_shared<View>(Screen::bounds())); }

void ViewController::setTitle(const std::string& text) {
  const std::string title = shownText(text);
  title_ = title;
  navigationItem().title = title;
  // A page without a parent gets no tab item just for a title; tabBarItem() copies title_ when it
  // makes the item later.
  if (tabBarItem_ || parent()) tabBarItem().title = title;
  // The bar shows the new title on its next layout pass.
  if (auto nav = navigationController(); nav && nav->isViewLoaded()) nav->view()->setNeedsLayout();
}

NavigationItem& ViewController::navigationItem() {
  if (!navigationItem_) navigationItem_ = std::make_unique<NavigationItem>(title_);
  return *navigationItem_;
}

TabBarItem& ViewController::tabBarItem() {
  if (!tabBarItem_) {
    tabBarItem_ = std::make_unique<TabBarItem>();
    tabBarItem_->title = title_;
  }
  return *tabBarItem_;
}

void ViewController::addChild(const std::shared_ptr<ViewController>& child) {
  if (!child || child.get() == this) return;
  if (child->parent().get() == this) return;
  child->removeFromParent();
  child->willMoveToParent(this);
  children_.push_back(child);
  child->parent_ = sharedController();
}

void ViewController::removeFromParent() {
  auto p = parent_.lock();
  if (!p) return;
  // The parent's list may hold the last strong reference; without this one the erase could destroy
  // the page while this method still uses it.
  auto keep = sharedController();
  auto& v = p->children_;
  v.erase(std::remove(v.begin(), v.end(), keep), v.end());
  parent_.reset();
  didMoveToParent(nullptr);
}

std::shared_ptr<NavigationController> ViewController::navigationController() const {
  for (auto p = parent(); p; p = p->parent()) {
    if (auto n = std::dynamic_pointer_cast<NavigationController>(p)) return n;
  }
  return nullptr;
}

std::shared_ptr<TabBarController> ViewController::tabBarController() const {
  for (auto p = parent(); p; p = p->parent()) {
    if (auto t = std::dynamic_pointer_cast<TabBarController>(p)) return t;
  }
  return nullptr;
}

std::shared_ptr<ViewController> ViewController::rootAncestor() const {
  auto self = std::const_pointer_cast<ViewController>(
      std::static_pointer_cast<const ViewController>(shared_from_this()));
  while (auto p = self->parent()) self = p;
  return self;
}

std::shared_ptr<ViewController> ViewController::presentedViewController() const { return rootAncestor()->presented_; }

std::shared_ptr<ViewController> ViewController::presentingViewController() const {
  return rootAncestor()->presenting_.lock();
}

// Without animation `finish` runs inside this call, so the completion has run before present() or
// dismiss() returns.
void ViewController::runTransition(bool animated, std::function<void()> finish) {
  if (animated) {
    qf::platform::RunLoop::main().postAfter(kTransitionDuration, std::move(finish));
  } else {
    finish();
  }
}

void ViewController::present(const std::shared_ptr<ViewController>& controller, bool animated,
                             std::function<void()> completion) {
  assertMainThread("ViewController::present");
  auto host = rootAncestor();
  if (!controller || controller == host || controller->parent() || controller->presenting_.lock()) return;
  if (host->presented_) return;
  auto window = host->isViewLoaded() ? host->view_->window() : nullptr;
  if (!window) return;
  host->presented_ = controller;
  controller->presenting_ = host;
  bool fullScreen = controller->modalPresentationStyle == ModalPresentationStyle::FullScreen;
  auto& v = controller->view();
  v->setFrame(window->bounds());
  window->addSubview(v);
  if (fullScreen) host->beginAppearanceTransition(false, animated);
  controller->beginAppearanceTransition(true, animated);
  std::weak_ptr<ViewController> weakHost = host, weakVc = controller;
  runTransition(animated, [weakHost, weakVc, fullScreen, completion = std::move(completion)] {
    auto h = weakHost.lock();
    auto c = weakVc.lock();
    // The page may have been dismissed meanwhile: with an animated present at 0 and a dismiss at
    // 0.1, presented_ is already cleared at 0.35, so the presenter's view stays in the window, and
    // the end calls below no longer match either page's state and do nothing.
    if (h && c && fullScreen && h->presented_ == c && h->view_ && h->view_->superview() == c->view_->superview()) {
      h->view_->removeFromSuperview();
    }
    if (h && fullScreen) h->endAppearanceTransition(false);
    if (c) c->endAppearanceTransition(true);
    if (completion) completion();
  });
}

namespace {
void tellGoingAway(View& view) {
  view.pageWillGoAway();
  // Copied after the view's own hook, so subviews it removes there are not told, and later hooks
  // can change the list without upsetting the loop.
  auto subviews = view.subviews();
  for (auto& v : subviews) tellGoingAway(*v);
}
}  // namespace

void ViewController::notifyPageGoingAway() {
  auto keep = sharedController();
  if (view_) tellGoingAway(*view_);
  auto children = children_;
  for (auto& c : children) c->notifyPageGoingAway();
}

void ViewController::dismiss(bool animated, std::function<void()> completion) {
  assertMainThread("ViewController::dismiss");
  auto host = rootAncestor();
  std::shared_ptr<ViewController> presenter, target;
  // What the root presents goes first; a root that presents nothing is dismissed itself. With A
  // presenting B and B presenting C, a call on A takes away B and C, while a call on B or C takes
  // away C alone.
  if (host->presented_) {
    presenter = host;
    target = host->presented_;
  } else if (auto p = host->presenting_.lock()) {
    presenter = p;
    target = host;
  } else {
    return;
  }
  std::vector<std::shared_ptr<ViewController>> chain;
  for (auto c = target; c; c = c->presented_) chain.push_back(c);
  auto top = chain.back();
  // Covered pages of the chain are off the window; the top one is still on it.
  std::shared_ptr<View> container;
  for (auto& c : chain) {
    if (c->view_ && c->view_->superview()) container = c->view_->superview();
  }
  // Told before the links are cut, so the hooks can still ask who presented the page.
  for (auto& c : chain) c->notifyPageGoingAway();
  presenter->presented_.reset();
  for (auto& c : chain) {
    c->presenting_.reset();
    c->presented_.reset();
  }
  bool fullScreen = target->modalPresentationStyle == ModalPresentationStyle::FullScreen;
  // The presenter's view goes below the top page's view, so it is already behind that page while
  // the transition runs. A view that still has a superview, as when the presentation had not
  // ended, stays where it is.
  if (fullScreen && container && presenter->view_ && !presenter->view_->superview()) {
    presenter->view_->setFrame(container->bounds());
    container->insertSubviewBelow(presenter->view_, top->view_);
  }
  // Pages between the target and the top are already off screen.
  for (auto& c : chain) {
    if (c != top && c->view_) c->view_->removeFromSuperview();
  }
  top->beginAppearanceTransition(false, animated);
  if (fullScreen) presenter->beginAppearanceTransition(true, animated);
  std::weak_ptr<ViewController> weakPresenter = presenter;
  runTransition(animated, [weakPresenter, chain, top, fullScreen, completion = std::move(completion)] {
    for (auto& c : chain) {
      // A page presented again during the transition has a presenter once more and keeps its view
      // in the window.
      if (c->view_ && !c->presenting_.lock()) c->view_->removeFromSuperview();
    }
    top->endAppearanceTransition(false);
    if (auto p = weakPresenter.lock(); p && fullScreen) p->endAppearanceTransition(true);
    if (completion) completion();
  });
}

std::vector<std::shared_ptr<ViewController>> ViewController::childrenForAppearance() const {
  std::vector<std::shared_ptr<ViewController>> out;
  for (const auto& c : children_) {
    // A child follows only when its view is loaded and lies inside this page's view.
    if (view_ && c->view_ && c->view_->isDescendantOf(view_.get())) out.push_back(c);
  }
  return out;
}

void ViewController::beginAppearanceTransition(bool appearing, bool animated) {
  auto keep = sharedController();
  // A repeated call in the same direction is ignored, but the opposite one may cut in: an
  // Appearing page can go straight to Disappearing without viewDidAppear().
  if (appearing && (appearance_ == Appearance::Appearing || appearance_ == Appearance::Appeared)) return;
  if (!appearing && (appearance_ == Appearance::Disappearing || appearance_ == Appearance::Disappeared)) return;
  if (appearing) view();
  lastAnimated_ = animated;
  appearance_ = appearing ? Appearance::Appearing : Appearance::Disappearing;
  if (appearing) {
    viewWillAppear(animated);
  } else {
    viewWillDisappear(animated);
  }
  for (auto& c : childrenForAppearance()) c->beginAppearanceTransition(appearing, animated);
}

void ViewController::endAppearanceTransition(bool appearing) {
  auto keep = sharedController();
  if (appearing && appearance_ == Appearance::Appearing) {
    appearance_ = Appearance::Appeared;
    viewDidAppear(lastAnimated_);
  } else if (!appearing && appearance_ == Appearance::Disappearing) {
    appearance_ = Appearance::Disappeared;
    viewDidDisappear(lastAnimated_);
  } else {
    // No begin in this direction is under way, or it was turned round meanwhile; the children are
    // not told either.
    return;
  }
  for (auto& c : childrenForAppearance()) c->endAppearanceTransition(appearing);
}

// The superview answers first, then the parent, then the presenter. view_ is read directly, so
// asking does not load the page.
std::shared_ptr<Responder> ViewController::nextResponder() const {
  if (view_) {
    if (auto s = view_->superview()) return s;
  }
  if (auto p = parent()) return p;
  return presenting_.lock();
}

}  // namespace qf::uikit
