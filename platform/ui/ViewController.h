#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/InterfaceOrientation.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/Responder.h"
#include "platform/ui/TabBarItem.h"
#include "platform/ui/View.h"

namespace qf::uikit {

class NavigationController;
class TabBarController;

enum class ModalPresentationStyle { FullScreen, OverFullScreen, PageSheet, FormSheet, Custom, Popover };

// A page: it owns its view (loaded on first use: loadView, then
// viewDidLoad), its children and what it presents; it knows its parent and
// its presenter weakly.
//
// Appearance: viewWillAppear/viewWillDisappear come when a transition
// starts, viewDidAppear/viewDidDisappear when it ends: at once for a
// transition without animation, after kTransitionDuration on the main loop's
// clock for an animated one. Within one transition the page going away hears
// first: old.willDisappear, new.willAppear, ... old.didDisappear,
// new.didAppear. Containers pass appearance on to their visible children.
//
// Presenting: a page presents through the top-most ancestor of its parent
// chain (as the platform does); that ancestor must be in a window and must
// not be presenting already, else nothing happens and the completion does
// not run. A full-screen presentation takes the presenter's view off the
// window when it has ended and puts it back when dismissing starts.
class ViewController : public Responder {
 public:
  enum class Appearance { Disappeared, Appearing, Appeared, Disappearing };
  static constexpr double kTransitionDuration = 0.35;

  ViewController();
  ~ViewController() override;

  virtual std::string className() const { return "ViewController"; }
  std::shared_ptr<ViewController> sharedController() {
    return std::static_pointer_cast<ViewController>(shared_from_this());
  }

  // --- view
  const std::shared_ptr<View>& view();
  bool isViewLoaded() const { return view_ != nullptr; }
  // Replaces the view (a loaded page's old view leaves its superview).
  void setView(std::shared_ptr<View> view);
  // Makes the view; the default is a plain view with the screen's bounds.
  virtual void loadView();
  virtual void viewDidLoad() {}
  virtual void viewWillAppear(bool animated) {}
  virtual void viewDidAppear(bool animated) {}
  virtual void viewWillDisappear(bool animated) {}
  virtual void viewDidDisappear(bool animated) {}
  // After each layout pass of the page's view (its own layoutSubviews done).
  virtual void viewDidLayoutSubviews() {}

  // What the page answers when the device turns.
  virtual bool shouldAutorotate() const { return true; }
  virtual unsigned supportedInterfaceOrientations() const { return InterfaceOrientationMaskAllButUpsideDown; }
  virtual InterfaceOrientation preferredInterfaceOrientationForPresentation() const {
    return InterfaceOrientation::Portrait;
  }

  const std::string& title() const { return title_; }
  // Also the navigation item's and the tab item's title.
  virtual void setTitle(const std::string& title);
  NavigationItem& navigationItem();
  TabBarItem& tabBarItem();
  bool hidesBottomBarWhenPushed = false;
  ModalPresentationStyle modalPresentationStyle = ModalPresentationStyle::FullScreen;

  // --- family
  std::shared_ptr<ViewController> parent() const { return parent_.lock(); }
  const std::vector<std::shared_ptr<ViewController>>& children() const { return children_; }
  // Makes the child's view this page's business; the caller adds it to the view.
  void addChild(const std::shared_ptr<ViewController>& child);
  void removeFromParent();
  // Tells every view of this page and of its children that the page goes away.
  void notifyPageGoingAway();
  virtual void willMoveToParent(ViewController* parent) {}
  virtual void didMoveToParent(ViewController* parent) {}
  std::shared_ptr<NavigationController> navigationController() const;
  std::shared_ptr<TabBarController> tabBarController() const;
  // The top of the parent chain.
  std::shared_ptr<ViewController> rootAncestor() const;

  // --- presentation
  void present(const std::shared_ptr<ViewController>& controller, bool animated,
               std::function<void()> completion = nullptr);
  // Dismisses what this page (or its root ancestor) presents, else the page
  // itself when it was presented. Completion runs when the transition ends.
  void dismiss(bool animated, std::function<void()> completion = nullptr);
  std::shared_ptr<ViewController> presentedViewController() const;
  std::shared_ptr<ViewController> presentingViewController() const;

  // --- appearance (driven by windows and containers)
  Appearance appearance() const { return appearance_; }
  bool isVisible() const { return appearance_ == Appearance::Appeared || appearance_ == Appearance::Appearing; }
  void beginAppearanceTransition(bool appearing, bool animated);
  // Ends only a transition in the given direction still under way.
  void endAppearanceTransition(bool appearing);
  // The children whose appearance follows this page's.
  virtual std::vector<std::shared_ptr<ViewController>> childrenForAppearance() const;

  std::shared_ptr<Responder> nextResponder() const override;

 protected:
  // Runs `finish` now, or after kTransitionDuration when animated.
  static void runTransition(bool animated, std::function<void()> finish);
  static void setParentOf(ViewController& child, const std::shared_ptr<ViewController>& parent) {
    child.parent_ = parent;
  }
  std::vector<std::shared_ptr<ViewController>> children_;
  std::weak_ptr<ViewController> parent_;

 private:
  std::shared_ptr<View> view_;
  std::string title_;
  std::unique_ptr<NavigationItem> navigationItem_;
  std::unique_ptr<TabBarItem> tabBarItem_;
  std::shared_ptr<ViewController> presented_;
  std::weak_ptr<ViewController> presenting_;
  Appearance appearance_ = Appearance::Disappeared;
  bool lastAnimated_ = false;
  bool loading_ = false;
};

}  // namespace qf::uikit
