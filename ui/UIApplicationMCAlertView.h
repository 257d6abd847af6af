#pragma once

#include <memory>

namespace qf::uikit {
class ViewController;
class Window;
}  // namespace qf::uikit

namespace qf::ui {

class MCAlertContainerViewController;

// Where alerts and action sheets appear.
class UIApplicationMCAlertView {
 public:
  // The window of alerts: screen-sized, clear, at alert level, with an
  // MCAlertContainerViewController as root. Made on first use and kept;
  // hidden until an alert is presented.
  static std::shared_ptr<uikit::Window> alertWindow();
  static std::shared_ptr<MCAlertContainerViewController> alertContainer();
  // What the controller presents, or the controller itself.
  static std::shared_ptr<uikit::ViewController> getModalViewControllerOfControllerIfExists(
      const std::shared_ptr<uikit::ViewController>& controller);
  // The page on top: from the first window's root through presentations,
  // navigation stacks and selected tabs.
  static std::shared_ptr<uikit::ViewController> topMostController();
  // A new alert window on next use (tests start from a clean screen).
  static void resetAlertWindow();
};

}  // namespace qf::ui
