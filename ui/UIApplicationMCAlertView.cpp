/*
 * Keeps one shared window for alerts and finds the page now on top. The window sits in a static
 * slot that alertWindow() fills on demand and resetAlertWindow() empties. The search for the top
 * page alternates two steps, from a controller to what it presents and from a container to the
 * page it shows, until no container is left.
 */
#include "ui/UIApplicationMCAlertView.h"

#include "platform/ui/Application.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/Window.h"
#include "ui/MCAlertContainerViewController.h"

namespace qf::ui {
namespace {

// Returned by reference, so callers can fill or clear the slot itself.
std::shared_ptr<uikit::Window>& sharedAlertWindow() {
  static std::shared_ptr<uikit::Window> window;
  return window;
}

// The page a navigation or tab bar controller shows; null for other pages.
std::shared_ptr<uikit::ViewController> visibleOf(const std::shared_ptr<uikit::ViewController>& c) {
  if (auto nav = std::dynamic_pointer_cast<uikit::NavigationController>(c)) return nav->topViewController();
  if (auto tabs = std::dynamic_pointer_cast<uikit::TabBarController>(c)) return tabs->selectedViewController();
  return nullptr;
}

}  // namespace

std::shared_ptr<uikit::Window> UIApplicationMCAlertView::alertWindow() {
  auto& window = sharedAlertWindow();
  if (!window) {
    window = std::make_shared<uikit::Window>(uikit::Screen::bounds());
    window->backgroundColor = uikit::Color::clear();
    window->windowLevel = uikit::Window::kLevelAlert;
    window->setRootViewController(std::make_shared<MCAlertContainerViewController>());
  }
  return window;
}

std::shared_ptr<MCAlertContainerViewController> UIApplicationMCAlertView::alertContainer() {
  // Null if the window's root has been replaced by another kind of controller.
  return std::dynamic_pointer_cast<MCAlertContainerViewController>(alertWindow()->rootViewController());
}

std::shared_ptr<uikit::ViewController> UIApplicationMCAlertView::getModalViewControllerOfControllerIfExists(
    const std::shared_ptr<uikit::ViewController>& controller) {
  if (!controller) return nullptr;
  auto presented = controller->presentedViewController();
  return presented ? presented : controller;
}

std::shared_ptr<uikit::ViewController> UIApplicationMCAlertView::topMostController() {
  auto windows = uikit::Application::shared().windows();
  if (windows.empty()) return nullptr;
  auto top = getModalViewControllerOfControllerIfExists(windows.front()->rootViewController());
  // With a tab bar showing a navigation stack whose top page presents a sheet, top goes from the
  // tab bar to the stack to the sheet, which is no container and ends the loop. An empty container
  // ends it too and is itself returned.
  while (auto visible = visibleOf(top)) {
    auto next = getModalViewControllerOfControllerIfExists(visible);
    // A step that leads back to the same controller would otherwise repeat forever.
    if (next == top) break;
    top = next;
  }
  return top;
}

void UIApplicationMCAlertView::resetAlertWindow() {
  // Hidden before it is let go, since another holder could keep the window alive and on screen.
  if (auto& window = sharedAlertWindow()) window->hide();
  sharedAlertWindow().reset();
}

}  // namespace qf::ui
