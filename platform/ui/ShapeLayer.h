/*
 * Carries a Bezier path together with the stroke, fill and dash settings that go with it; as
 * initialised it has a black fill and no stroke colour.
 */
#pragma once

#include <optional>
#include <vector>

#include "platform/ui/BezierPath.h"
#include "platform/ui/Layer.h"

namespace qf::uikit {

class ShapeLayer : public Layer {
 public:
  std::string className() const override { return "ShapeLayer"; }

  BezierPath path;
  std::optional<Color> strokeColor;
  std::optional<Color> fillColor = Color::black();
  double lineWidth = 1;
  LineCap lineCap = LineCap::Butt;
  LineJoin lineJoin = LineJoin::Miter;
  std::vector<double> lineDashPattern;
  double lineDashPhase = 0;
  double strokeStart = 0;
  double strokeEnd = 1;
};

}  // namespace qf::uikit
