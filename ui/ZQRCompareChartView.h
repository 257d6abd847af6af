#pragma once

#include <memory>
#include <vector>

#include "features/wealth/models/ZQRCurrentCompareYieldInfo.h"
#include "platform/ui/ShapeLayer.h"
#include "platform/ui/View.h"
#include "ui/ZQRDrewingView.h"

namespace qf::ui {

// The yield comparison of a current-deposit product: a titled grid with
// percentage labels, one category per column, the first series as an
// animated staircase and the others as polylines, each with a name tag at
// its last value. Laid out on the screen's width.
class ZQRCompareChartView : public uikit::View {
 public:
  static constexpr double kSeriesSeconds = 1;

  explicit ZQRCompareChartView(uikit::Rect frame);
  std::string className() const override { return "ZQRCompareChartView"; }

  const std::shared_ptr<wealth::ZQRCurrentCompareYieldInfo>& modelYield() const { return model_; }
  // Stores only; createUI draws.
  void setModelYield(std::shared_ptr<wealth::ZQRCurrentCompareYieldInfo> model) { model_ = std::move(model); }
  // Builds the chart once, from the model set before.
  void createUI();

  double spaceTop = 54;
  double spaceLeft = 38;
  double spaceRight = 16;
  double chartHeight = 160;
  int conutX = 0;
  int conutY = 9;

  // The series drawn, in order, with their tags (absent for a series without values).
  struct Series {
    std::shared_ptr<uikit::ShapeLayer> line;
    std::shared_ptr<ZQRDrewingView> tag;
  };
  const std::vector<Series>& series() const { return series_; }

  void drawRect(uikit::DrawingContext&, const uikit::Rect&) override {}

 private:
  void drawBrokenLineLayer();
  double plotWidth() const;

  std::shared_ptr<wealth::ZQRCurrentCompareYieldInfo> model_;
  std::vector<Series> series_;
  bool built_ = false;
};

}  // namespace qf::ui
