#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "features/wealth/models/ZQRCurrentannualRates.h"
#include "platform/ui/Button.h"
#include "platform/ui/GradientLayer.h"
#include "platform/ui/Label.h"
#include "platform/ui/View.h"

namespace qf::ui {

// The stepped annual rate of a current-deposit product: one column per rate
// step, its starting day below and its rate above, over a blue band, with a
// line of text and an explanation button underneath. Laid out on the
// screen's width. The range must be set before the data, which is drawn once.
class ZQRHistogramView : public uikit::View {
 public:
  static constexpr double kBandHeight = 187;

  // Builds the empty chart; the views exist only once the chart has an owner.
  static std::shared_ptr<ZQRHistogramView> initWithFrame(uikit::Rect frame);
  explicit ZQRHistogramView(uikit::Rect frame);
  std::string className() const override { return "ZQRHistogramView"; }

  // Only the first non-empty list is drawn.
  void setArrData(const std::optional<std::vector<wealth::ZQRCurrentannualRates>>& data);
  const std::vector<wealth::ZQRCurrentannualRates>& arrData() const { return data_; }
  void setMaxValue(std::string value) { maxValue_ = std::move(value); }
  void setMinValue(std::string value) { minValue_ = std::move(value); }
  const std::string& maxValue() const { return maxValue_; }
  const std::string& minValue() const { return minValue_; }

  const std::shared_ptr<uikit::Button>& btn() const { return btn_; }
  int conutNumber = 9;
  double maxHeight = 0;
  double minHeight = 0;
  const std::shared_ptr<uikit::GradientLayer>& gradientlay() const { return gradient_; }
  // The white covers over the band, one per step: the column shows below each.
  const std::vector<std::shared_ptr<uikit::Layer>>& covers() const { return covers_; }
  const std::vector<std::shared_ptr<uikit::Label>>& dayLabels() const { return dayLabels_; }
  const std::vector<std::shared_ptr<uikit::Label>>& rateLabels() const { return rateLabels_; }

 private:
  void graduaBeganColor(uikit::Color top, uikit::Color bottom);
  void drawDottedLine();
  void bottomTitle();
  double columnWidth() const;

  std::vector<wealth::ZQRCurrentannualRates> data_;
  bool drawn_ = false;
  std::string maxValue_;
  std::string minValue_;
  std::shared_ptr<uikit::Button> btn_;
  std::shared_ptr<uikit::GradientLayer> gradient_;
  std::vector<std::shared_ptr<uikit::Layer>> covers_;
  std::vector<std::shared_ptr<uikit::Label>> dayLabels_;
  std::vector<std::shared_ptr<uikit::Label>> rateLabels_;
};

}  // namespace qf::ui
