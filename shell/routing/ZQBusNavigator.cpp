/*
 * Puts a routed page on screen. A rule enters through the hook, is read into numbers, and then
 * takes one of two ways: with a base controller the page is shown straight from it, otherwise the
 * tab is switched first, a page of the same class is reused if possible, and only then is the new
 * one shown. Both ways end in the push, present and pop methods, which start from the window's
 * root controller or the base they are given.
 */
#include "shell/routing/ZQBusNavigator.h"

#include <optional>
#include <type_traits>

#include "network/ShellHooks.h"
#include "platform/runtime/RunLoop.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TabBarController.h"
#include "shell/routing/UIViewControllerZQRBus.h"

namespace qf::shell {
namespace {

// Tries the types in order and keeps the first that fits, since any_cast matches the exact type
// only: an int is not found as a long. The result is truncated, so a double 2.9 gives 2 and true
// gives 1.
template <class... T>
std::optional<long long> anyNumber(const std::any& v) {
  std::optional<long long> out;
  (
      [&] {
        if (out) return;
        if (auto* p = std::any_cast<T>(&v)) out = static_cast<long long>(*p);
      }(),
      ...);
  return out;
}

long long ruleNumber(const RouteRule& rule, const char* key, long long fallback) {
  auto it = rule.find(key);
  if (it == rule.end()) return fallback;
  auto n = anyNumber<int, long, long long, unsigned, unsigned long, unsigned long long, short, bool, double, float>(
      it->second);
  return n.value_or(fallback);
}

std::shared_ptr<uikit::ViewController> windowRoot() { return network::shellHooks().rootViewController(); }

// Compares the exact dynamic type, so a subclass does not match its parent; className must agree
// too, which separates objects that share a C++ type.
bool sameClass(const uikit::ViewController& a, const uikit::ViewController& b) {
  return typeid(a) == typeid(b) && a.className() == b.className();
}

}  // namespace

ZQBusNavigator& ZQBusNavigator::sharedNavigator() {
  static ZQBusNavigator navigator;
  return navigator;
}

void ZQBusNavigator::hookShowURLController(const std::shared_ptr<uikit::ViewController>& page, const RouteRule& rule) {
  // The block is tested first because calling an empty std::function throws. Calling
  // showURLController directly bypasses it.
  if (routeBlock && routeBlock(page, rule)) return;
  showURLController(page, rule);
}

void ZQBusNavigator::showURLController(const std::shared_ptr<uikit::ViewController>& page, const RouteRule& rule) {
  std::shared_ptr<uikit::ViewController> base;
  if (auto it = rule.find(ZQRouteViewController); it != rule.end())
    if (auto* p = std::any_cast<std::shared_ptr<uikit::ViewController>>(&it->second)) base = *p;
  const long long index = ruleNumber(rule, ZQRouteNavigationIndex, -1);
  const long long mode = ruleNumber(rule, kZQRouteType, 0);
  const long long hidden = ruleNumber(rule, kZQRouteHiddenKey, -1);
  // A base wins over a tab index: with one, the index is ignored and no existing page is looked
  // for or refreshed.
  if (base)
    showURLController(page, base, mode, hidden);
  else
    showURLController(page, index, mode, hidden);
}

void ZQBusNavigator::showURLController(const std::shared_ptr<uikit::ViewController>& page,
                                       const std::shared_ptr<uikit::ViewController>& base, long long mode,
                                       long long hidden) {
  if (mode == 3) {
    popToController(page, base);
  } else if (mode == 2) {
    presentViewController(page, base, false);
  } else if (mode == 0 || mode == 1) {
    if (hidden == 1) page->hidesBottomBarWhenPushed = true;
    pushViewController(page, base);
  }
}

void ZQBusNavigator::showURLController(const std::shared_ptr<uikit::ViewController>& page, long long navigationIndex,
                                       long long mode, long long hidden) {
  if (!page) return;
  // 0 and 1 both mean push; folding them leaves one push case below.
  if (mode == 0) mode = 1;
  bool switched = false;
  // The sign is checked before the casts to size_t, where -1 would become a huge index. An index
  // that is already selected or past the last tab switches nothing.
  if (mode != 3 && navigationIndex >= 0) {
    auto tabs = std::dynamic_pointer_cast<uikit::TabBarController>(windowRoot());
    if (tabs && static_cast<size_t>(navigationIndex) != tabs->selectedIndex() &&
        static_cast<size_t>(navigationIndex) < tabs->viewControllers().size()) {
      // Clears the tab being left, while it is still the selected one: its stack goes back to the
      // root, or what it presents is dismissed.
      if (auto current = tabs->selectedViewController()) {
        if (auto nav = std::dynamic_pointer_cast<uikit::NavigationController>(current))
          nav->popToRoot(false);
        else if (current->presentedViewController())
          current->dismiss(false);
      }
      tabs->setSelectedIndex(static_cast<size_t>(navigationIndex));
      switched = true;
    }
  }

  // Looked up after the switch, so it is the top page of the new tab.
  auto top = topViewController();
  if (top && sameClass(*top, *page)) {
    // The visible page takes over the new page's parameters and the new page is dropped, whatever
    // the mode. If it cannot refresh, the stack search is skipped and the new page is shown as a
    // second one of its class.
    if (auto refreshable = std::dynamic_pointer_cast<ZQRRouteRefresh>(top)) {
      refreshable->refresh(routeParams(page));
      return;
    }
  } else if (auto existing = getStackController(page)) {
    // With List, Detail, Edit on the stack, a route to another Detail pops Edit and refreshes the
    // old Detail instead of adding a fourth page. This too comes before the mode is looked at.
    if (auto nav = top ? top->navigationController() : nullptr) {
      nav->popTo(existing, true);
      // The refresh runs after kDelay, once the pop has been started. The weak reference lets the
      // page go away meanwhile; the cast then gives null and nothing is refreshed.
      std::weak_ptr<uikit::ViewController> weak = existing;
      auto params = routeParams(page);
      platform::RunLoop::main().postAfter(kDelay, [weak, params] {
        if (auto refreshable = std::dynamic_pointer_cast<ZQRRouteRefresh>(weak.lock())) refreshable->refresh(params);
      });
      return;
    }
  }

  if (!top) return;
  if (mode == 3) {
    popToController(page, top);
  } else if (mode == 2) {
    presentViewController(page, top, switched);
  } else if (mode == 1) {
    if (hidden == 1) page->hidesBottomBarWhenPushed = true;
    // After a tab switch the push waits for kDelay; the closure keeps both the page and its base
    // alive until then.
    if (switched)
      platform::RunLoop::main().postAfter(kDelay, [this, page, top] { pushViewController(page, top); });
    else
      pushViewController(page, top);
  }
}

void ZQBusNavigator::pushViewController(const std::shared_ptr<uikit::ViewController>& page,
                                        const std::shared_ptr<uikit::ViewController>& base) {
  if (!page || !base) return;
  // Tries the base itself as a navigation controller, then the one it sits in. With neither there
  // is no stack to push on, so the page is presented, by the tab bar controller if the base is one
  // of its direct children.
  if (auto nav = std::dynamic_pointer_cast<uikit::NavigationController>(base)) {
    nav->push(page, true);
  } else if (auto nav = base->navigationController()) {
    nav->push(page, true);
  } else {
    auto tabs = std::dynamic_pointer_cast<uikit::TabBarController>(windowRoot());
    if (tabs && base->parent() == tabs)
      tabs->present(page, true);
    else
      base->present(page, true);
  }
}

void ZQBusNavigator::presentViewController(const std::shared_ptr<uikit::ViewController>& page,
                                           const std::shared_ptr<uikit::ViewController>& base, bool isCurrentRoot) {
  if (!page || !base) return;
  // Whatever the base already presents is dismissed first, to make room for the new page.
  if (base->presentedViewController()) base->dismiss(false);
  if (std::dynamic_pointer_cast<uikit::NavigationController>(base)) {
    // A navigation controller presents by itself even when isCurrentRoot asks for the window's
    // root.
    base->present(page, true);
  } else if (auto root = isCurrentRoot ? windowRoot() : nullptr) {
    root->present(page, true);
  } else {
    base->present(page, true);
  }
}

void ZQBusNavigator::popToController(const std::shared_ptr<uikit::ViewController>& page,
                                     const std::shared_ptr<uikit::ViewController>&) {
  // The base is ignored; the search starts from the window's root. When a navigation controller is
  // found, the outcome of its search is final, and a page that is not in it is not shown.
  auto root = windowRoot();
  if (!root || !page) return;
  if (auto tabs = std::dynamic_pointer_cast<uikit::TabBarController>(root)) {
    if (auto nav = std::dynamic_pointer_cast<uikit::NavigationController>(tabs->selectedViewController())) {
      popToCustomViewController(page, nav);
      return;
    }
  }
  if (auto nav = std::dynamic_pointer_cast<uikit::NavigationController>(root)) {
    popToCustomViewController(page, nav);
    return;
  }
  // Without a navigation controller to search, the page is wrapped in a new one and presented,
  // unless it is the root itself.
  if (page != root) {
    auto nav = std::make_shared<uikit::NavigationController>(page);
    nav->adoptChildren();
    root->present(nav, true);
  }
}

bool ZQBusNavigator::popToCustomViewController(const std::shared_ptr<uikit::ViewController>& page,
                                               const std::shared_ptr<uikit::NavigationController>& nav) {
  if (!nav || !page) return false;
  auto stack = nav->viewControllers();
  // Goes from the top down and matches this very object, not its class as getStackController does.
  // A candidate that presents something is judged by what it presents, and a presented navigation
  // controller is searched recursively.
  for (auto it = stack.rbegin(); it != stack.rend(); ++it) {
    const auto& candidate = *it;
    if (auto presented = candidate->presentedViewController()) {
      if (auto inner = std::dynamic_pointer_cast<uikit::NavigationController>(presented)) {
        if (popToCustomViewController(page, inner)) return true;
      } else if (presented == page) {
        // Pops to the presenter, since the page itself is not on this stack.
        nav->popTo(candidate, false);
        return true;
      }
    } else if (candidate == page) {
      nav->popTo(candidate, false);
      return true;
    }
  }
  return false;
}

std::shared_ptr<uikit::ViewController> ZQBusNavigator::getStackController(
    const std::shared_ptr<uikit::ViewController>& page) const {
  if (!page) return nullptr;
  auto root = windowRoot();
  std::shared_ptr<uikit::NavigationController> nav;
  if (auto tabs = std::dynamic_pointer_cast<uikit::TabBarController>(root))
    nav = std::dynamic_pointer_cast<uikit::NavigationController>(tabs->selectedViewController());
  else
    nav = std::dynamic_pointer_cast<uikit::NavigationController>(root);
  if (!nav) return nullptr;
  // Looks at this one stack only; presented pages are not searched.
  for (const auto& candidate : nav->viewControllers())
    if (sameClass(*candidate, *page)) return candidate;
  return nullptr;
}

std::shared_ptr<uikit::ViewController> ZQBusNavigator::topViewController() const {
  auto current = windowRoot();
  if (!current) return nullptr;
  if (auto tabs = std::dynamic_pointer_cast<uikit::TabBarController>(current)) current = tabs->selectedViewController();
  // Each round goes one navigation controller deeper. If Home presents a sheet that presents a
  // navigation controller showing Login, the first round stops at the sheet, the second returns
  // Login.
  while (auto nav = std::dynamic_pointer_cast<uikit::NavigationController>(current)) {
    auto top = nav->topViewController();
    // An empty stack has no page, so the navigation controller itself serves as the base.
    if (!top) return nav;
    if (std::dynamic_pointer_cast<uikit::NavigationController>(top)) {
      current = top;
      continue;
    }
    auto shown = top;
    while (auto presented = shown->presentedViewController()) {
      if (std::dynamic_pointer_cast<uikit::NavigationController>(presented)) break;
      shown = presented;
    }
    if (auto presentedNav = std::dynamic_pointer_cast<uikit::NavigationController>(shown->presentedViewController())) {
      current = presentedNav;
      continue;
    }
    return shown;
  }
  // Reached when no navigation controller is left to enter, such as a plain root or tab page; what
  // that one presents is not followed.
  return current;
}

}  // namespace qf::shell
