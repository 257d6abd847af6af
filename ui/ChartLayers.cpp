/*
 * Builds the views and layers that charts draw with and starts the draw-in of a stroke. The
 * builders return detached objects: the caller adds them to a parent and gives a stroke layer its
 * path.
 */
#include "ui/ChartLayers.h"

namespace qf::ui {

std::shared_ptr<uikit::View> lineView(uikit::Rect frame, uikit::Color color) {
  auto v = std::make_shared<uikit::View>(frame);
  v->backgroundColor = color;
  return v;
}

std::shared_ptr<uikit::Layer> lineLayer(uikit::Rect frame, uikit::Color color) {
  auto l = std::make_shared<uikit::Layer>();
  l->frame = frame;
  l->backgroundColor = color;
  return l;
}

std::shared_ptr<uikit::ShapeLayer> strokeLayer(uikit::Rect frame, uikit::Color stroke, double lineWidth) {
  auto l = std::make_shared<uikit::ShapeLayer>();
  l->frame = frame;
  // Without a fill, an open line does not close into a coloured area.
  l->fillColor = std::nullopt;
  l->strokeColor = stroke;
  l->lineWidth = lineWidth;
  return l;
}

void addStrokeEndAnimation(uikit::Layer& layer, double duration) {
  // This drops animations under every key, not just "strokeEnd".
  layer.removeAllAnimations();
  uikit::LayerAnimation a;
  a.keyPath = "strokeEnd";
  a.from = 0.0;
  a.to = 1.0;
  a.duration = duration;
  layer.addAnimation(a, "strokeEnd");
}

}  // namespace qf::ui
