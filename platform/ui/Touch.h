#pragma once

#include <memory>

#include "platform/ui/Geometry.h"

namespace qf::uikit {

class View;
class Window;

struct Touch {
  enum class Phase { Began, Moved, Ended, Cancelled };
  Phase phase = Phase::Began;
  // In the window's coordinates.
  Point location;
  Point previousLocation;
  // The view the touch began in; it keeps that view for its whole life.
  std::weak_ptr<View> view;
  std::weak_ptr<Window> window;
  double timestamp = 0;
  int tapCount = 1;

  // The location in `v`'s coordinates (window coordinates for none).
  Point locationIn(const View* v) const;
};

}  // namespace qf::uikit
