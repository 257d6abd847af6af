#pragma once

#include <vector>

#include "platform/ui/Layer.h"

namespace qf::uikit {

// Colours run from startPoint to endPoint, given in the unit square of the
// layer's bounds.
class GradientLayer : public Layer {
 public:
  std::string className() const override { return "GradientLayer"; }

  std::vector<Color> colors;
  std::vector<double> locations;
  Point startPoint{0.5, 0};
  Point endPoint{0.5, 1};
};

}  // namespace qf::uikit
