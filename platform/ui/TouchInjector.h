#pragma once

#include <memory>
#include <optional>

#include "platform/ui/Geometry.h"

namespace qf::uikit {

class View;

// Touches as a finger would make them, with locations in a view's
// coordinates (the view's centre when none is given). They enter through the
// view's window and go to whatever view is on top at that point, exactly as
// a real touch would. (A scroll view's own coordinates move with its
// content, so drags are best given in its superview's.) False when the view
// is in no visible window or no view takes the touch there.
class TouchInjector {
 public:
  static bool began(const std::shared_ptr<View>& view, std::optional<Point> at = {});
  static bool moved(const std::shared_ptr<View>& view, Point at);
  static bool ended(const std::shared_ptr<View>& view, std::optional<Point> at = {});
  static bool cancelled(const std::shared_ptr<View>& view);
  static bool tap(const std::shared_ptr<View>& view, std::optional<Point> at = {});
  // Began at `from`, `steps` moves to `to`, ended there.
  static bool drag(const std::shared_ptr<View>& view, Point from, Point to, int steps = 5);
};

}  // namespace qf::uikit
