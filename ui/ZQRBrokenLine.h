#pragma once

#include <memory>
#include <vector>

#include "features/wealth/models/ZQRProjecCurrentModel.h"
#include "platform/ui/GradientLayer.h"
#include "platform/ui/Label.h"
#include "platform/ui/ShapeLayer.h"
#include "platform/ui/View.h"

namespace qf::ui {

// The benchmark-rate trend of a current-deposit product: one rate per day as
// a thin line over a blue-to-white area, six rate labels on the left and
// five date labels under the axis. Laid out on the screen's width.
class ZQRBrokenLine : public uikit::View {
 public:
  static constexpr double kPlotX = 55;
  static constexpr double kPlotY = 20;
  static constexpr double kPlotHeight = 186;

  // Builds the empty chart; the views exist only once the chart has an owner.
  static std::shared_ptr<ZQRBrokenLine> initWithFrame(uikit::Rect frame);
  explicit ZQRBrokenLine(uikit::Rect frame);
  std::string className() const override { return "ZQRBrokenLine"; }

  const std::shared_ptr<wealth::ZQRProjecCurrentModel>& model() const { return model_; }
  // Draws the model's trend; a later model replaces what the earlier drew.
  void setModel(std::shared_ptr<wealth::ZQRProjecCurrentModel> model);

  int conutNumber = 6;
  double spacingWdith = 37;
  double pointSpacing = 0;
  double max = 0;
  double min = 0;
  const std::vector<std::shared_ptr<uikit::Label>>& arrLaelShouyi() const { return rateLabels_; }
  const std::vector<std::shared_ptr<uikit::Label>>& arrlabel() const { return dateLabels_; }
  const std::vector<double>& arrValue() const { return values_; }
  // What the trend drew last; absent before any or when the data had no line.
  const std::shared_ptr<uikit::GradientLayer>& areaLayer() const { return area_; }
  const std::shared_ptr<uikit::ShapeLayer>& lineLayer() const { return line_; }
  const std::shared_ptr<uikit::ShapeLayer>& gridLayer() const { return grid_; }

 private:
  double plotWidth() const;
  void createStandard();
  void costouView();
  void drawBrokenLineLayer();
  uikit::Point plotPoint(size_t index, double value) const;

  std::shared_ptr<wealth::ZQRProjecCurrentModel> model_;
  std::vector<std::shared_ptr<uikit::Label>> rateLabels_;
  std::vector<std::shared_ptr<uikit::Label>> dateLabels_;
  std::vector<double> values_;
  std::shared_ptr<uikit::ShapeLayer> grid_;
  std::shared_ptr<uikit::GradientLayer> area_;
  std::shared_ptr<uikit::ShapeLayer> line_;
};

}  // namespace qf::ui
