/*
 * Turns touches on a 3 x 3 grid into a string of point numbers and draws the stroke. A touch-down
 * starts tracking, each further position may add a point, and lifting the finger hands the path to
 * the delegate, whose answer decides the next state. Drawing reads the same selection, state and
 * finger position that the touch handlers change. A locked grid, or one showing an error, starts
 * no stroke.
 */
#include "session/GestureLockView.h"

#include <algorithm>
#include <cmath>

#include "platform/runtime/RunLoop.h"
#include "platform/ui/Touch.h"

namespace qf::session {

using uikit::Point;

std::shared_ptr<GestureLockView> GestureLockView::initWithFrame(uikit::Rect frame) {
  auto view = std::make_shared<GestureLockView>(frame);
  view->backgroundColor = uikit::Color::clear();
  view->opaque = false;
  return view;
}

Point GestureLockView::centerOfPoint(int n) const {
  const double side = bounds().width();
  // With a side of 270, point 6 has column 5 % 3 = 2 and row 5 / 3 = 1, so its centre is (45 +
  // 180, 45 + 90) = (225, 135).
  return {side / 6 + ((n - 1) % 3) * side / 3, side / 6 + ((n - 1) / 3) * side / 3};
}

// For a side of 270 the radius is 30 while neighbouring centres lie 90 apart, so rings do not
// overlap and a position falls in one ring at most.
double GestureLockView::ringRadius() const { return bounds().width() / 9; }

GestureLockStyle GestureLockView::styleFor(int state) const {
  if (auto delegate = delegate_.lock()) return delegate->gestureLockStyle(state);
  return {};
}

void GestureLockView::track(Point p) {
  finger_ = p;
  const double radius = ringRadius();
  for (int n = 1; n <= 9; ++n) {
    const Point c = centerOfPoint(n);
    if (std::hypot(p.x - c.x, p.y - c.y) > radius) continue;
    // A point counts once per stroke; crossing it again neither extends the path nor tells the
    // delegate.
    if (std::find(selected_.begin(), selected_.end(), n) != selected_.end()) continue;
    selected_.push_back(n);
    state_ = kSelected;
    if (auto delegate = delegate_.lock()) delegate->gestureLockDidReachPoint(n);
  }
  setNeedsDisplay();
}

void GestureLockView::touchesBegan(const std::vector<uikit::Touch>& touches) {
  if (touches.empty() || locked_ || state_ == kError) return;
  selected_.clear();
  state_ = kNormal;
  tracking_ = true;
  track(touches.front().locationIn(this));
}

void GestureLockView::touchesMoved(const std::vector<uikit::Touch>& touches) {
  if (!tracking_ || touches.empty() || locked_) return;
  track(touches.front().locationIn(this));
}

void GestureLockView::touchesEnded(const std::vector<uikit::Touch>& touches) {
  if (!tracking_) return;
  tracking_ = false;
  finger_.reset();
  // Keeps the view alive should a delegate call below release its last other owner.
  auto keep = sharedView();
  // Nothing is reported here, not even the end of the touch. The lock may have been set after the
  // stroke began, so it is tested again.
  if (selected_.empty() || locked_) {
    resetNormal();
    return;
  }
  std::string path;
  // Built before the delegate runs, because a reset from there empties `selected_`.
  for (int n : selected_) path += std::to_string(n);
  auto delegate = delegate_.lock();
  if (delegate) delegate->gestureLockDidFinishPath(path);
  // A stroke the page answered with neither an error nor a reset clears itself.
  if (state_ == kSelected) resetNormal();
  setNeedsDisplay();
  if (delegate) delegate->gestureLockDidEndTouch();
}

void GestureLockView::touchesCancelled(const std::vector<uikit::Touch>&) {
  if (!tracking_) return;
  tracking_ = false;
  finger_.reset();
  resetNormal();
}

void GestureLockView::showError() {
  state_ = kError;
  setNeedsDisplay();
  // Each error gets its own round, and a reset advances it too, so an old timer cannot cut a newer
  // error short. From round 0: an error at 0 s takes round 1, a reset at 0.4 s makes it 2, an
  // error at 0.6 s takes 3. The timer firing at 1 s still carries 1 and does nothing; the one at
  // 1.6 s clears the grid.
  const uint64_t round = ++errorRound_;
  std::weak_ptr<GestureLockView> weak = std::static_pointer_cast<GestureLockView>(sharedView());
  platform::RunLoop::main().postAfter(kErrorSeconds, [weak, round] {
    auto self = weak.lock();
    if (self && self->state_ == kError && self->errorRound_ == round) self->resetNormal();
  });
}

void GestureLockView::resetNormal() {
  ++errorRound_;
  selected_.clear();
  state_ = kNormal;
  setNeedsDisplay();
}

void GestureLockView::drawRect(uikit::DrawingContext& context, const uikit::Rect&) {
  const GestureLockStyle normal = styleFor(kNormal);
  const GestureLockStyle current = styleFor(state_);
  const double radius = ringRadius();
  for (int n = 1; n <= 9; ++n) {
    const bool on = std::find(selected_.begin(), selected_.end(), n) != selected_.end();
    // Points outside the stroke keep the normal look even during an error; the stroke's own points
    // and line take the current state's style.
    const GestureLockStyle& style = on ? current : normal;
    const Point c = centerOfPoint(n);
    const uikit::Rect ring{c.x - radius, c.y - radius, 2 * radius, 2 * radius};
    context.beginPath();
    context.addEllipse(ring);
    context.setFillColor(style.fill);
    context.fillPath();
    context.beginPath();
    context.addEllipse(ring);
    context.setStrokeColor(style.ring);
    context.setLineWidth(1);
    context.strokePath();
    if (on) {
      context.beginPath();
      context.addEllipse({c.x - style.dotRadius, c.y - style.dotRadius, 2 * style.dotRadius, 2 * style.dotRadius});
      context.setFillColor(style.dot);
      context.fillPath();
    }
  }
  if (selected_.empty()) return;
  context.beginPath();
  context.moveTo(centerOfPoint(selected_.front()));
  for (size_t i = 1; i < selected_.size(); ++i) context.lineTo(centerOfPoint(selected_[i]));
  // While the finger is down the line runs on to it; after lifting, it ends at the last point
  // taken.
  if (finger_) context.lineTo(*finger_);
  context.setStrokeColor(current.line);
  context.setLineWidth(current.lineWidth);
  context.strokePath();
}

}  // namespace qf::session
