#pragma once

#include <memory>
#include <numbers>

#include "platform/ui/ImageView.h"

namespace qf::ui {

// The loading circle of the refresh controls: shown and turning without end
// (1 s a turn), or hidden and still.
inline void startRefreshCircle(const std::shared_ptr<uikit::ImageView>& circle) {
  if (!circle) return;
  circle->hidden = false;
  uikit::LayerAnimation turn;
  turn.keyPath = "transform.rotation.z";
  turn.to = 2 * std::numbers::pi;
  turn.duration = 1;
  turn.cumulative = true;
  turn.repeatCount = 1000;
  circle->layer()->addAnimation(turn, "rotationAnimation");
}

inline void stopRefreshCircle(const std::shared_ptr<uikit::ImageView>& circle) {
  if (!circle) return;
  circle->hidden = true;
  circle->layer()->removeAllAnimations();
}

}  // namespace qf::ui
