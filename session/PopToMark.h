#pragma once

#include <algorithm>
#include <memory>

#include "platform/ui/NavigationController.h"
#include "platform/ui/ViewController.h"

namespace qf::session {

// Leaves a flow: back to `mark` when it is on the page's stack, else just
// this page off the stack (the flow's opener is gone or never said).
inline void popToMark(uikit::ViewController& page, const std::weak_ptr<uikit::ViewController>& mark, bool animated) {
  auto nav = page.navigationController();
  if (!nav) return;
  auto target = mark.lock();
  const auto stack = nav->viewControllers();
  if (target && std::find(stack.begin(), stack.end(), target) != stack.end()) {
    nav->popTo(target, animated);
  } else {
    nav->pop(animated);
  }
}

}  // namespace qf::session
