#pragma once

#include <memory>
#include <vector>

#include "platform/ui/ShapeLayer.h"
#include "platform/ui/View.h"

namespace qf::session {

class MarkView;

// The small preview of the gesture being set: nine dots (tags 1 to 9) and
// the lines drawn between the points reached so far.
class PathView : public uikit::View {
 public:
  static constexpr double kWidth = 75.5;
  static constexpr double kHeight = 67.5;
  static constexpr double kLineSeconds = 0.2;
  static constexpr double kSelectDelay = 0.1;

  static std::shared_ptr<PathView> initWithFrame(uikit::Rect frame);
  using uikit::View::View;
  std::string className() const override { return "PathView"; }

  // Centre of point n (1 to 9).
  uikit::Point centerOfPoint(int n) const;
  std::shared_ptr<MarkView> mark(int n);

  // While set, new points and clearing are ignored (the first pattern stays).
  bool stopPath = false;
  // Start and end point of the line being drawn; 0 for none.
  int linePath[2] = {0, 0};
  std::vector<std::shared_ptr<uikit::ShapeLayer>> layers;

  void addPoint(int n);
  void clearPath();

 private:
  void drawLine(int from, int to);
};

}  // namespace qf::session
