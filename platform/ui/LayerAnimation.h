#pragma once

#include <string>
#include <variant>

#include "platform/ui/Color.h"
#include "platform/ui/Geometry.h"

namespace qf::uikit {

using AnimationValue = std::variant<std::monostate, double, Point, Size, Rect, Color, Transform>;

// A layer animation as a page describes it; layers keep it under its key
// until it is removed. Nothing is interpolated: the stand-in records.
struct LayerAnimation {
  enum class Kind { Basic, Keyframe, Transition, Group };
  Kind kind = Kind::Basic;
  std::string keyPath;
  AnimationValue from;
  AnimationValue to;
  double duration = 0.25;
  double beginTime = 0;
  float repeatCount = 0;
  bool cumulative = false;
  bool autoreverses = false;
  bool removedOnCompletion = true;
  std::string fillMode = "removed";
  std::string timingFunction = "default";
  std::string transitionType;  // Transition animations
};

}  // namespace qf::uikit
