#pragma once

#include <memory>
#include <optional>

#include "platform/ui/Layer.h"
#include "platform/ui/ShapeLayer.h"
#include "platform/ui/View.h"

namespace qf::ui {

// How far a product issue is sold: a thin track, a progress line that grows
// from the left and a small ring that slides in with it to the progress
// point. Each drawing restarts both animations.
class ZQRSliderdProgressView : public uikit::View {
 public:
  static constexpr double kAnimationSeconds = 1.5;

  explicit ZQRSliderdProgressView(uikit::Rect frame = {});
  std::string className() const override { return "ZQRSliderdProgressView"; }

  // The share sold (kept as given) and the colours; draws at the next layout.
  void showProgressPercen(double percen, uikit::Color backGoundColor, uikit::Color sliderColor);
  // The ring's fill; shows at the next drawing.
  void setTineColor(std::optional<uikit::Color> color) { tineColor_ = color; }

  double percen() const { return percen_; }
  const std::optional<uikit::Color>& tineColor() const { return tineColor_; }
  const std::shared_ptr<uikit::ShapeLayer>& backLayer() const { return backLayer_; }
  const std::shared_ptr<uikit::ShapeLayer>& sliderLayer() const { return sliderLayer_; }
  const std::shared_ptr<uikit::ShapeLayer>& cicleLayer() const { return cicleLayer_; }

  void drawRect(uikit::DrawingContext& context, const uikit::Rect& rect) override;

  static void addAnimationTwoOnLayer(uikit::Layer& layer, double duration, uikit::Rect rect);
  // The layer slides in from `startX` to its place.
  static void addAnimationOneOnLayer(uikit::Layer& layer, double duration, double startX);

 private:
  double percen_ = 0;
  uikit::Color backGroudColor_ = uikit::Color::clear();
  uikit::Color sliderColor_ = uikit::Color::clear();
  std::optional<uikit::Color> tineColor_;
  std::shared_ptr<uikit::ShapeLayer> backLayer_;
  std::shared_ptr<uikit::ShapeLayer> sliderLayer_;
  std::shared_ptr<uikit::ShapeLayer> cicleLayer_;
};

}  // namespace qf::ui
