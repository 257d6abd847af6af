#pragma once

#include <memory>
#include <vector>

#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/ViewController.h"

namespace qf::uikit {

// A stack of pages under a navigation bar. The stack changes at once; the
// page views and appearance calls follow the transition (see ViewController).
// The delegate hears willShow before each transition and didShow after it.
//
// Layout: the bar at (0, 20, width, 44) unless hidden; the top page's view
// fills the controller's view, starting below the bar (y 64) when the bar
// shows and is opaque, at 0 otherwise.
class NavigationController : public ViewController {
 public:
  class Delegate {
   public:
    virtual ~Delegate() = default;
    virtual void willShow(NavigationController&, ViewController&, bool animated) {}
    virtual void didShow(NavigationController&, ViewController&, bool animated) {}
  };

  explicit NavigationController(std::shared_ptr<ViewController> root = nullptr);
  std::string className() const override { return "NavigationController"; }

  std::vector<std::shared_ptr<ViewController>> viewControllers() const { return children_; }
  std::shared_ptr<ViewController> topViewController() const { return children_.empty() ? nullptr : children_.back(); }
  // What the top page presents, else the top page.
  std::shared_ptr<ViewController> visibleViewController() const;

  // A page already on a stack, or with another parent, is not pushed.
  void push(const std::shared_ptr<ViewController>& controller, bool animated);
  // Nothing when only the root is left.
  std::shared_ptr<ViewController> pop(bool animated);
  std::vector<std::shared_ptr<ViewController>> popTo(const std::shared_ptr<ViewController>& controller, bool animated);
  std::vector<std::shared_ptr<ViewController>> popToRoot(bool animated);
  void setViewControllers(std::vector<std::shared_ptr<ViewController>> controllers, bool animated);

  const std::shared_ptr<NavigationBar>& navigationBar() const { return bar_; }
  bool isNavigationBarHidden() const { return barHidden_; }
  void setNavigationBarHidden(bool hidden, bool animated);
  // The swipe-back gesture: pages switch it on and off and may clear its delegate.
  const std::shared_ptr<GestureRecognizer>& interactivePopGestureRecognizer() const { return popGesture_; }

  void setDelegate(std::weak_ptr<Delegate> d) { delegate_ = std::move(d); }
  std::shared_ptr<Delegate> delegate() const { return delegate_.lock(); }

  void loadView() override;
  // The first appearance shows the top page to the delegate too, as a push
  // would: pages that hide the bar from their viewDidLoad are roots as well.
  void viewWillAppear(bool animated) override;
  void viewDidAppear(bool animated) override;
  std::vector<std::shared_ptr<ViewController>> childrenForAppearance() const override;
  // Places the bar and the top page's view.
  void layoutContent();
  // The root given to the constructor learns its parent here (a constructor
  // cannot hand out a reference to the controller being made).
  void adoptChildren();

 private:
  void transition(std::vector<std::shared_ptr<ViewController>> stack, bool animated);
  std::shared_ptr<NavigationBar> bar_;
  std::shared_ptr<GestureRecognizer> popGesture_;
  std::weak_ptr<Delegate> delegate_;
  bool barHidden_ = false;
  bool appearedOnce_ = false;
};

}  // namespace qf::uikit
