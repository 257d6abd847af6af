#pragma once

#include <string>

namespace qf::ui {

// One value of a curve chart and the label under it; `x` is carried only.
struct ZQRCurvePoint {
  double x = 0;
  double y = 0;
  std::string xAxis;
};

}  // namespace qf::ui
