/*
 * Turns a point given in a view's coordinates into a screen point and feeds touch phases to a
 * window from there. A Began picks the window by hit test and remembers it in g_touchWindow; the
 * later phases use their view only to work out the position and go to that remembered window. So a
 * Began has to come first, and one touch is under way at a time.
 */
#include "platform/ui/TouchInjector.h"

#include "platform/ui/Application.h"
#include "platform/ui/View.h"
#include "platform/ui/Window.h"

namespace qf::uikit {
namespace {

// The window that took the touch under way: later phases go to it.
std::weak_ptr<Window> g_touchWindow;

std::optional<Point> screenPoint(const std::shared_ptr<View>& view, std::optional<Point> at) {
  if (!view) return std::nullopt;
  auto w = view->window();
  if (!w || !w->isVisible()) return std::nullopt;
  Point local = at.value_or(Point{view->bounds().midX(), view->bounds().midY()});
  return view->convertPointTo(local, nullptr);
}

// The front-most visible window that takes a touch at the screen point, and
// what it hits there.
std::pair<std::shared_ptr<Window>, std::shared_ptr<View>> hitOnScreen(Point screen) {
  auto windows = Application::shared().visibleWindows();
  for (auto it = windows.rbegin(); it != windows.rend(); ++it) {
    if (auto hit = (*it)->hitTest((*it)->convertPointFrom(screen, nullptr))) return {*it, hit};
  }
  return {};
}

bool send(const std::shared_ptr<View>& view, Touch::Phase phase, std::optional<Point> at) {
  auto screen = screenPoint(view, at);
  if (!screen) return false;
  if (phase == Touch::Phase::Began) {
    // A touch still active in the remembered window is cancelled before the new hit test, so that
    // window sees an end to it.
    if (auto previous = g_touchWindow.lock(); previous && previous->hasActiveTouch()) {
      previous->sendTouch(Touch::Phase::Cancelled, previous->convertPointFrom(*screen, nullptr));
    }
    auto [window, hit] = hitOnScreen(*screen);
    // Stored even when null, so the phases after a missed Began return false instead of reaching
    // the window of an earlier touch.
    g_touchWindow = window;
    if (!window) return false;
    return window->sendTouch(phase, window->convertPointFrom(*screen, nullptr));
  }
  auto window = g_touchWindow.lock();
  if (!window) return false;
  return window->sendTouch(phase, window->convertPointFrom(*screen, nullptr));
}

}  // namespace

std::shared_ptr<View> TouchInjector::hitView(const std::shared_ptr<View>& view, std::optional<Point> at) {
  auto screen = screenPoint(view, at);
  return screen ? hitOnScreen(*screen).second : nullptr;
}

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

bool TouchInjector::lastTouchAnswered() {
  auto window = g_touchWindow.lock();
  // Also false while the touch is still active or once its window is gone.
  return window && !window->hasActiveTouch() && window->lastTouchAnswered();
}

bool TouchInjector::drag(const std::shared_ptr<View>& view, Point from, Point to, int steps) {
  if (!began(view, from)) return false;
  steps = std::max(1, steps);
  for (int i = 1; i <= steps; ++i) {
    // With 5 steps t runs 0.2, 0.4 up to 1.0, so the last move already lands on `to` before the
    // touch ends there.
    double t = static_cast<double>(i) / steps;
    moved(view, {from.x + (to.x - from.x) * t, from.y + (to.y - from.y) * t});
  }
  return ended(view, to);
}

}  // namespace qf::uikit
