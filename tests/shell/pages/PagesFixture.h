/*
 * Gives page tests a clean shell and a way to put pages on screen. SetUp clears what an earlier
 * test may have left in the shared singletons and installs the shared components; showStack then
 * builds a navigation stack in a key window and runs time on until it settles. exposures and
 * customButton read back what the pages logged and what they put in their bars. nav and window are
 * null until showStack runs, and a second call replaces both.
 */
#pragma once

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "network/ShellHooks.h"
#include "network/UiComponents.h"
#include "platform/runtime/ClassRegistry.h"
#include "platform/ui/Application.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ViewAnimation.h"
#include "platform/ui/Window.h"
#include "shell/pages/HelpInfoStore.h"
#include "shell/pages/ZQRBaseViewController.h"
#include "tests/shell/services/StatisticFixture.h"
#include "ui/ZQRUiComponents.h"

namespace qf::shell::testing {

// A base page under a class name of the widget table.
class CardPage : public ZQRBaseViewController {
 public:
  std::string className() const override { return "ZQRCardVc"; }
};

// The statistics facade over a tracker of the test, the shared components,
// and a key window holding a navigation stack.
class PagesFixture : public StatisticFixture {
 protected:
  void SetUp() override {
    StatisticFixture::SetUp();
    uikit::Application::reset();
    uikit::ViewAnimation::clearRecords();
    network::setShellHooks(nullptr);
    network::setUiComponents(std::make_shared<ui::ZQRUiComponents>());
    HelpInfoStore::shared().setHelpInfoDic(std::nullopt);
    // Registered together with its parent's name, so that a lookup by class name can tell that a
    // card page is also a base page.
    platform::ClassRegistry::shared().registerType<CardPage, uikit::ViewController>("ZQRCardVc",
                                                                                    "ZQRBaseViewController");
  }
  void TearDown() override {
    HelpInfoStore::shared().setHelpInfoDic(std::nullopt);
    network::setUiComponents(nullptr);
    // Dropped before the application reset and the base teardown, so this fixture no longer holds
    // pages when those run.
    nav.reset();
    window.reset();
    uikit::Application::reset();
    StatisticFixture::TearDown();
  }

  // A stack of the pages in a key window, every transition done.
  void showStack(std::vector<std::shared_ptr<uikit::ViewController>> pages) {
    // The list must not be empty: front() needs an element, and that page becomes the root.
    nav = std::make_shared<uikit::NavigationController>(pages.front());
    nav->adoptChildren();
    window = std::make_shared<uikit::Window>();
    window->setRootViewController(nav);
    window->makeKeyAndVisible();
    window->layoutIfNeeded();
    // Starts at 1 because pages[0] is already the root of the stack.
    for (size_t i = 1; i < pages.size(); ++i) nav->push(pages[i], false);
    advance(1);
  }

  std::vector<std::string> exposures() {
    std::vector<std::string> names;
    // The name is the text between the prefix and the first ']': a line starting with
    // 统计---[ZQRCardVc] gives ZQRCardVc. Lines of other events are skipped.
    for (const auto& line : debugLines())
      if (line.rfind("统计---[", 0) == 0 && line.find("事件: expose") != std::string::npos)
        names.push_back(line.substr(std::string("统计---[").size(), line.find(']') - std::string("统计---[").size()));
    return names;
  }

  static std::shared_ptr<uikit::Button> customButton(const std::vector<std::shared_ptr<uikit::BarButtonItem>>& items) {
    // Items without a button as custom view, such as spacers, are passed over; the first button
    // wins.
    for (const auto& item : items)
      if (auto button = std::dynamic_pointer_cast<uikit::Button>(item->customView())) return button;
    return nullptr;
  }

  std::shared_ptr<uikit::NavigationController> nav;
  std::shared_ptr<uikit::Window> window;
};

}  // namespace qf::shell::testing
