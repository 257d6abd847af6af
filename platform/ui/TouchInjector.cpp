#include "platform/ui/TouchInjector.h"

#include "platform/ui/View.h"
#include "platform/ui/Window.h"

namespace qf::uikit {
namespace {

bool send(const std::shared_ptr<View>& view, Touch::Phase phase, std::optional<Point> at) {
  if (!view) return false;
  auto w = view->window();
  if (!w || !w->isVisible()) return false;
  Point local = at.value_or(Point{view->bounds().midX(), view->bounds().midY()});
  return w->sendTouch(phase, view->convertPointTo(local, w.get()));
}

}  // namespace

bool TouchInjector::began(const std::shared_ptr<View>& view, std::optional<Point> at) {
  return send(view, Touch::Phase::Began, at);
}
bool TouchInjector::moved(const std::shared_ptr<View>& view, Point at) { return send(view, Touch::Phase::Moved, at); }
bool TouchInjector::ended(const std::shared_ptr<View>& view, std::optional<Point> at) {
  return send(view, Touch::Phase::Ended, at);
}
bool TouchInjector::cancelled(const std::shared_ptr<View>& view) { return send(view, Touch::Phase::Cancelled, {}); }

bool TouchInjector::tap(const std::shared_ptr<View>& view, std::optional<Point> at) {
  if (!began(view, at)) return false;
  return ended(view, at);
}

bool TouchInjector::drag(const std::shared_ptr<View>& view, Point from, Point to, int steps) {
  if (!began(view, from)) return false;
  steps = std::max(1, steps);
  for (int i = 1; i <= steps; ++i) {
    double t = static_cast<double>(i) / steps;
    moved(view, {from.x + (to.x - from.x) * t, from.y + (to.y - from.y) * t});
  }
  return ended(view, to);
}

}  // namespace qf::uikit
