#pragma once

#include <memory>
#include <optional>

#include "platform/ui/View.h"

namespace qf::uikit {
class ShapeLayer;
}

namespace qf::ui {

// A ring gauge: a 270-degree track and a progress arc that draws itself
// anew from its start on every change.
class ZQRProgressView : public uikit::View {
 public:
  static constexpr double kLineWidth = 6;
  static constexpr double kDrawSeconds = 0.5;
  static constexpr const char* kStrokeKey = "strokeEnd";

  explicit ZQRProgressView(uikit::Rect frame = {});
  std::string className() const override { return "ZQRProgressView"; }

  float progress() const { return progress_; }
  void setProgress(float progress);
  uikit::Color trackTintColor();
  void setTrackTintColor(uikit::Color color);
  // Read when the arc is first made: a later change does not recolour it.
  uikit::Color progressTintColor();
  void setProgressTintColor(uikit::Color color) { progressTint_ = color; }

  // The ring's centre and radius.
  uikit::Point arcCenter() const;
  double radius() const;
  const std::shared_ptr<uikit::ShapeLayer>& progressLayer() const { return progressLayer_; }

  void drawRect(uikit::DrawingContext& context, const uikit::Rect& rect) override;

 private:
  float progress_ = 0;
  std::optional<uikit::Color> trackTint_;
  std::optional<uikit::Color> progressTint_;
  std::shared_ptr<uikit::ShapeLayer> progressLayer_;
};

}  // namespace qf::ui
