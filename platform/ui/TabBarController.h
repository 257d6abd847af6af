#pragma once

#include <memory>
#include <vector>

#include "platform/ui/TabBar.h"
#include "platform/ui/ViewController.h"

namespace qf::uikit {

// Tabs of pages. A tap on a tab asks the delegate's shouldSelect (a veto
// leaves the selection as it is), selects it and tells didSelect; a tap on
// the selected tab of a navigation stack pops it to its root.
// setSelectedIndex() asks no one. Switching tabs is never animated.
//
// Layout: the tab bar at the bottom (49 points) unless the selected stack
// holds a page that hides it; the selected page fills the rest.
class TabBarController : public ViewController {
 public:
  class Delegate {
   public:
    virtual ~Delegate() = default;
    virtual bool shouldSelect(TabBarController&, ViewController&) { return true; }
    virtual void didSelect(TabBarController&, ViewController&) {}
  };

  TabBarController();
  std::string className() const override { return "TabBarController"; }

  std::vector<std::shared_ptr<ViewController>> viewControllers() const { return children_; }
  void setViewControllers(std::vector<std::shared_ptr<ViewController>> controllers);
  size_t selectedIndex() const { return selected_; }
  // Out-of-range indices change nothing.
  void setSelectedIndex(size_t index);
  std::shared_ptr<ViewController> selectedViewController() const;
  void setSelectedViewController(const std::shared_ptr<ViewController>& controller);
  // What a tap on the tab does; false when vetoed or out of range.
  bool userSelect(size_t index);

  const std::shared_ptr<TabBar>& tabBar() const { return tabBar_; }
  bool isTabBarHidden() const;
  void setDelegate(std::weak_ptr<Delegate> d) { delegate_ = std::move(d); }
  std::shared_ptr<Delegate> delegate() const { return delegate_.lock(); }

  void loadView() override;
  std::vector<std::shared_ptr<ViewController>> childrenForAppearance() const override;
  void layoutContent();

 private:
  void switchTo(size_t index);
  std::shared_ptr<TabBar> tabBar_;
  std::weak_ptr<Delegate> delegate_;
  size_t selected_ = 0;
};

}  // namespace qf::uikit
