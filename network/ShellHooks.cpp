/*
 * Connects the network layer to the app's windows and pages. One mutex-guarded hooks object finds
 * the window and its root controller, and two free functions ask a controller for optional
 * abilities by casting it to an interface at run time.
 */
#include "network/ShellHooks.h"

#include <mutex>

#include "platform/ui/Application.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"

namespace qf::network {

namespace {

std::mutex& hooksMutex() {
  static std::mutex m;
  return m;
}

std::shared_ptr<ShellHooks>& installedHooks() {
  static std::shared_ptr<ShellHooks> hooks = std::make_shared<ShellHooks>();
  return hooks;
}

}  // namespace

std::shared_ptr<uikit::Window> ShellHooks::appWindow() const {
  auto& app = uikit::Application::shared();
  // The first normal-level window in the application's order wins; the key window is only the
  // fallback and may be null, which rootViewController checks for.
  for (const auto& window : app.windows())
    if (window->windowLevel == uikit::Window::kLevelNormal) return window;
  return app.keyWindow();
}

std::shared_ptr<uikit::ViewController> ShellHooks::rootViewController() const {
  auto window = appWindow();
  return window ? window->rootViewController() : nullptr;
}

void setShellHooks(std::shared_ptr<ShellHooks> hooks) {
  std::lock_guard lock(hooksMutex());
  installedHooks() = hooks ? std::move(hooks) : std::make_shared<ShellHooks>();
}

ShellHooks& shellHooks() {
  std::lock_guard lock(hooksMutex());
  return *installedHooks();
}

bool navHiden(const uikit::ViewController* controller) {
  // A null controller and one without the interface both cast to null, so both give false.
  auto* page = dynamic_cast<const ZQRPageParam*>(controller);
  return page && page->navHiden();
}

bool performRetry(const std::shared_ptr<uikit::ViewController>& controller, const std::shared_ptr<uikit::View>& view) {
  auto* page = dynamic_cast<ZQRNetWorkRetry*>(controller.get());
  if (!page) return false;
  try {
    page->afreshNetWorkRequest(view);
  } catch (...) {
    // A page's retry must not take the presenter down with it.
  }
  // True says that the hook exists and was called, even when it threw.
  return true;
}

}  // namespace qf::network
