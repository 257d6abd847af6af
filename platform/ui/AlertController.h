#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/AlertAction.h"
#include "platform/ui/ViewController.h"

namespace qf::uikit {

// An alert or action sheet, presented like any page (over the presenter,
// which stays on screen). tapAction() is what a tap on a button does: the
// alert is dismissed (animated) and then the action's handler runs, so the
// handler may present something new at once.
class AlertController : public ViewController {
 public:
  enum class Style { Alert, ActionSheet };

  static std::shared_ptr<AlertController> make(std::string title, std::string message, Style style);
  // Whether the running system offers this class (older systems have only
  // AlertView and ActionSheet). True unless a test switches it off.
  static bool isAvailable();
  static void setAvailable(bool available);
  AlertController(std::string title, std::string message, Style style);
  std::string className() const override { return "AlertController"; }

  std::string message;
  Style preferredStyle() const { return style_; }
  void addAction(std::shared_ptr<AlertAction> action);
  const std::vector<std::shared_ptr<AlertAction>>& actions() const { return actions_; }
  std::shared_ptr<AlertAction> preferredAction;

  // Popover anchoring on large screens (action sheets).
  std::weak_ptr<View> popoverSourceView;
  Rect popoverSourceRect;
  unsigned popoverArrowDirections = ~0u;

  // False for an index out of range or a disabled action.
  bool tapAction(size_t index);
  // Runs once, at once, when the alert leaves the screen with none of its
  // buttons tapped: dismissed from code, with a page under it, or covered by
  // a page presented over it (uncovered, it then takes itself away), so
  // whoever waits on it hears it was dismissed. A tap drops it.
  void setUnansweredHandler(std::function<void()> handler) { unanswered_ = std::move(handler); }
  // The alert goes off the screen: the unanswered handler runs unless it ran.
  void leaveUnanswered();
  // The index of the first action with the title, or -1.
  int indexOfAction(const std::string& title) const;

  void loadView() override;
  void viewWillDisappear(bool animated) override;
  void viewDidAppear(bool animated) override;

 private:
  Style style_;
  std::vector<std::shared_ptr<AlertAction>> actions_;
  std::function<void()> unanswered_;
  bool leftUnanswered_ = false;
};

}  // namespace qf::uikit
