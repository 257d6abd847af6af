/*
 * Gives the routing tests a clean application and, on request, a visible window whose four tabs
 * hold pages named at run time. A test calls showTabs(), changes the stacks, and compares stacks()
 * with a one-line picture of them. Until showTabs() has run, tabs is null, and stack() and
 * stacks() must not be called.
 */
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "network/ShellHooks.h"
#include "platform/ui/Application.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"
#include "shell/routing/ZQBusNavigator.h"
#include "tests/support/runtime/RuntimeFixture.h"

namespace qf::shell::testing {

// A page of a class named at run time, so that a table can say which pages
// a stack holds.
class NamedPage : public uikit::ViewController {
 public:
  explicit NamedPage(std::string name) : name_(std::move(name)) {}
  std::string className() const override { return name_; }

 private:
  std::string name_;
};

// The app's window with a tab bar of four navigation stacks, roots "Root0"…"Root3".
class RoutingFixture : public qf::testing::RuntimeFixture {
 protected:
  void SetUp() override {
    RuntimeFixture::SetUp();
    uikit::Application::reset();
    network::setShellHooks(nullptr);
    // The navigator is shared by the whole process, so a hook left by one test would still answer
    // in the next.
    ZQBusNavigator::sharedNavigator().routeBlock = nullptr;
  }
  void TearDown() override {
    // A test's hook often captures its locals by reference, so it must not stay set once the test
    // is over.
    ZQBusNavigator::sharedNavigator().routeBlock = nullptr;
    // The pages and window go before the application and the runtime are reset beneath them.
    tabs.reset();
    window.reset();
    uikit::Application::reset();
    RuntimeFixture::TearDown();
  }

  // With withStacks false the pages sit directly in the tab bar, and stack() then returns null for
  // them.
  void showTabs(bool withStacks = true) {
    tabs = std::make_shared<uikit::TabBarController>();
    std::vector<std::shared_ptr<uikit::ViewController>> children;
    for (int i = 0; i < 4; ++i) {
      auto root = std::make_shared<NamedPage>("Root" + std::to_string(i));
      if (!withStacks) {
        children.push_back(root);
        continue;
      }
      auto nav = std::make_shared<uikit::NavigationController>(root);
      nav->adoptChildren();
      children.push_back(nav);
    }
    tabs->setViewControllers(children);
    window = std::make_shared<uikit::Window>();
    window->setRootViewController(tabs);
    window->makeKeyAndVisible();
    window->layoutIfNeeded();
  }

  // at() throws for a tab that does not exist. A tab that is not a navigation stack gives null.
  std::shared_ptr<uikit::NavigationController> stack(size_t tab) const {
    return std::dynamic_pointer_cast<uikit::NavigationController>(tabs->viewControllers().at(tab));
  }

  // "Root0,A|Root1|Root2|Root3": the class names of each tab's stack.
  std::string stacks() const {
    std::string out;
    for (size_t i = 0; i < tabs->viewControllers().size(); ++i) {
      if (i) out += "|";
      auto nav = stack(i);
      if (!nav) {
        out += tabs->viewControllers()[i]->className();
        continue;
      }
      bool first = true;
      for (const auto& page : nav->viewControllers()) {
        out += (first ? "" : ",") + page->className();
        first = false;
      }
    }
    return out;
  }

  std::shared_ptr<uikit::TabBarController> tabs;
  std::shared_ptr<uikit::Window> window;
};

}  // namespace qf::shell::testing
