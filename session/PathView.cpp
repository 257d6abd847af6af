/*
 * Draws a small 3 by 3 copy of a gesture while it is entered. Points arrive one by one through
 * addPoint: the first is remembered and its dot selected, each later one gets a line from its
 * predecessor and then becomes the next start. linePath carries this between calls, and stopPath
 * freezes both drawing and clearing.
 */
#include "session/PathView.h"

#include "platform/runtime/RunLoop.h"
#include "platform/ui/LayerAnimation.h"
#include "session/MarkView.h"

namespace qf::session {

std::shared_ptr<PathView> PathView::initWithFrame(uikit::Rect frame) {
  auto view = std::make_shared<PathView>(frame);
  for (int n = 1; n <= 9; ++n) {
    auto dot = std::make_shared<MarkView>(uikit::Rect{0, 0, 12, 12});
    dot->setCenter(view->centerOfPoint(n));
    dot->tag = n;
    dot->backgroundColor = uikit::Color::clear();
    dot->opaque = false;
    view->addSubview(dot);
  }
  return view;
}

// Columns and rows come from n - 1, with centres kept 10 in from the edges. At 75.5 by 67.5, point
// 6 has column 2 and row 1, so it lies at (65.5, 33.75).
uikit::Point PathView::centerOfPoint(int n) const {
  const double width = bounds().width(), height = bounds().height();
  return {((n - 1) % 3) * (width - 20) / 2 + 10, ((n - 1) / 3) * (height - 20) / 2 + 10};
}

std::shared_ptr<MarkView> PathView::mark(int n) {
  for (const auto& view : subviews()) {
    if (view->tag == n) return std::dynamic_pointer_cast<MarkView>(view);
  }
  return nullptr;
}

void PathView::addPoint(int n) {
  if (stopPath || n < 1 || n > 9) return;
  if (linePath[0] == 0) {
    linePath[0] = n;
    if (auto dot = mark(n)) dot->setSelected(true);
    return;
  }
  linePath[1] = n;
  drawLine(linePath[0], n);
  linePath[0] = n;
}

void PathView::drawLine(int from, int to) {
  auto line = std::make_shared<uikit::ShapeLayer>();
  line->path.moveTo(centerOfPoint(from));
  line->path.lineTo(centerOfPoint(to));
  line->lineWidth = 2;
  line->lineCap = uikit::LineCap::Round;
  line->strokeColor = uikit::Color::rgb(37, 145, 255);
  line->fillColor.reset();
  uikit::LayerAnimation stroke;
  stroke.keyPath = "strokeEnd";
  stroke.from = 0.0;
  stroke.to = 1.0;
  stroke.duration = kLineSeconds;
  stroke.removedOnCompletion = false;
  stroke.fillMode = "forwards";
  line->addAnimation(stroke, "strokeEnd");
  layer()->addSublayer(line);
  layers.push_back(line);
  std::weak_ptr<MarkView> dot = mark(to);
  // The dot lights up halfway through the 0.2 s stroke. It is held weakly, so a view released
  // meanwhile is not kept alive.
  platform::RunLoop::main().postAfter(kSelectDelay, [dot] {
    if (auto d = dot.lock()) d->setSelected(true);
  });
}

void PathView::clearPath() {
  if (stopPath) return;
  for (const auto& line : layers) line->removeFromSuperlayer();
  layers.clear();
  linePath[0] = linePath[1] = 0;
  for (int n = 1; n <= 9; ++n) {
    if (auto dot = mark(n)) dot->setSelected(false);
  }
}

}  // namespace qf::session
