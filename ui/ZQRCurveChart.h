#pragma once

#include <memory>
#include <vector>

#include "platform/ui/Layer.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/View.h"
#include "ui/ZQRCurvePoint.h"

namespace qf::ui {

// A series of values as a filled curve that draws itself in over a grid,
// with value labels on the left and a label under each point; more points
// than the columns shown make the plot area scroll sideways.
class ZQRCurveChart : public uikit::View {
 public:
  static constexpr double kCurveSeconds = 3;

  explicit ZQRCurveChart(uikit::Rect frame);
  std::string className() const override { return "ZQRCurveChart"; }

  const std::vector<ZQRCurvePoint>& points() const { return points_; }
  // An empty list leaves what is drawn.
  void setPoints(std::vector<ZQRCurvePoint> points);

  int xAxisNumber = 7;
  int yAxisNumber = 6;
  // Fixed at creation from the frame.
  double xSpacing = 0;
  double ySpacing = 0;
  double yMax = 0;
  double yMin = 0;
  const std::shared_ptr<uikit::ScrollView>& curveView() const { return curveView_; }

  void createCurve();
  static void addAnimationTwoOnLayer(uikit::Layer& layer, double duration, double delay, uikit::Rect rect);
  // After the delay, animates the layer's bounds to the end rectangle.
  static void addAnimationOneOnLayer(const std::shared_ptr<uikit::Layer>& layer, double duration, double delay,
                                     uikit::Rect startRect, uikit::Rect endRect);

 private:
  void drawBaseElements(uikit::View& container);
  void drawYAxis();
  void drawYLabel();
  void drawGridLineAndXLabel(uikit::View& container);
  void drawCurve(uikit::View& container);
  // The values plotted: a value that is not finite counts as 0.
  double valueAt(size_t i) const;

  std::vector<ZQRCurvePoint> points_;
  std::shared_ptr<uikit::ScrollView> curveView_;
};

}  // namespace qf::ui
