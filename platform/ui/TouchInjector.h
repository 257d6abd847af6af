#pragma once

#include <memory>
#include <optional>

#include "platform/ui/Geometry.h"

namespace qf::uikit {

class View;

// Touches as a finger would make them, with locations in a view's
// coordinates (the view's centre when none is given). A touch begins with one
// hit test over the visible windows from the top level down, at that point on
// screen, and goes to whatever view a finger there would hit: the named view
// only says where the finger is. (A scroll view's own coordinates move with
// its content, so drags are best given in its superview's.) False when the
// view is in no visible window or nothing takes the touch there.
class TouchInjector {
 public:
  // The view a finger at that point of `view` would touch, or null.
  static std::shared_ptr<View> hitView(const std::shared_ptr<View>& view, std::optional<Point> at = {});
  static bool began(const std::shared_ptr<View>& view, std::optional<Point> at = {});
  static bool moved(const std::shared_ptr<View>& view, Point at);
  static bool ended(const std::shared_ptr<View>& view, std::optional<Point> at = {});
  static bool cancelled(const std::shared_ptr<View>& view);
  static bool tap(const std::shared_ptr<View>& view, std::optional<Point> at = {});
  // Began at `from`, `steps` moves to `to`, ended there.
  static bool drag(const std::shared_ptr<View>& view, Point from, Point to, int steps = 5);
  // Whether anyone answered the last finished touch (see Window): false when
  // every phase of it went up the responder chain unkept and no gesture
  // recogniser took it.
  static bool lastTouchAnswered();
};

}  // namespace qf::uikit
