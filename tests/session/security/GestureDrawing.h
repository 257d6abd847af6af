#pragma once

#include <memory>
#include <string>

#include "platform/ui/TouchInjector.h"
#include "session/GestureLockView.h"

namespace qf::session::test {

// Draws a stroke through the centres of the given points ("1478") on the
// grid, as a finger would: down on the first, a move to each next, up on the
// last. Returns false when a touch found nothing to hit.
inline bool draw(const std::shared_ptr<GestureLockView>& grid, const std::string& points) {
  if (points.empty()) return false;
  auto at = [&](char c) { return grid->centerOfPoint(c - '0'); };
  if (!uikit::TouchInjector::began(grid, at(points.front()))) return false;
  for (size_t i = 1; i < points.size(); ++i) {
    if (!uikit::TouchInjector::moved(grid, at(points[i]))) return false;
  }
  return uikit::TouchInjector::ended(grid, at(points.back()));
}

}  // namespace qf::session::test
