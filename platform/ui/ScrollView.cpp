/*
 * Scrolls by moving the origin of its own bounds, which serves as the content offset, and zooms by
 * scaling a view that the delegate names. Programmatic moves, drags and the settling after a drag
 * all pass through applyOffset, which tells the observers and then the delegate. A drag runs from
 * touchesBegan through touchesMoved to endDrag. Observers and delegate are held weakly and locked
 * for each use.
 */
#include "platform/ui/ScrollView.h"

#include <algorithm>
#include <cmath>

#include "platform/runtime/RunLoop.h"

namespace qf::uikit {

ScrollView::ScrollView(Rect frame) : View(frame) { setClipsToBounds(true); }

void ScrollView::addObserver(const std::shared_ptr<Observer>& observer) {
  if (observer) observers_.push_back(observer);
}

void ScrollView::removeObserver(const Observer* observer) {
  // Also sweeps out observers that no longer exist.
  std::erase_if(observers_, [observer](const std::weak_ptr<Observer>& w) {
    auto o = w.lock();
    return !o || o.get() == observer;
  });
}

// A copy, so that an observer may add or remove observers while told.
template <class F>
void ScrollView::notifyObservers(F&& f) {
  auto list = observers_;
  for (auto& w : list) {
    if (auto o = w.lock()) f(*o);
  }
}

void ScrollView::setContentSize(Size s) {
  assertMainThread("ScrollView::setContentSize");
  // Layout is requested for an equal size too, but observers hear only of a real change.
  bool changed = !(s == contentSize_);
  contentSize_ = s;
  setNeedsLayout();
  if (changed) notifyObservers([this](Observer& o) { o.scrollViewContentSizeDidChange(*this); });
}

Point ScrollView::minimumOffset() const { return {-contentInset.left, -contentInset.top}; }

Point ScrollView::maximumOffset() const {
  Point mn = minimumOffset();
  double x = contentSize_.width + contentInset.right - bounds().width();
  double y = contentSize_.height + contentInset.bottom - bounds().height();
  // Content 100 wide in a view 300 wide would give -200; the floor makes it the minimum offset.
  // The maximum is thus never below the minimum, which std::clamp requires.
  return {std::max(mn.x, x), std::max(mn.y, y)};
}

void ScrollView::applyOffset(Point p) {
  // An unchanged offset tells no one, which also ends the recursion when a callback sets the same
  // offset again.
  if (p == bounds().origin) return;
  Rect b = bounds();
  b.origin = p;
  setBounds(b);
  contentOffsetChanged();
  notifyObservers([this](Observer& o) { o.scrollViewContentOffsetDidChange(*this); });
  if (auto d = scrollDelegate_.lock()) d->scrollViewDidScroll(*this);
}

void ScrollView::setContentOffset(Point offset, bool animated) {
  assertMainThread("ScrollView::setContentOffset");
  // A callback may drop the last outside reference to this view; keep holds it until the method
  // returns.
  auto keep = sharedView();
  applyOffset(offset);
  if (animated) {
    std::weak_ptr<View> weak = keep;
    // The offset has already changed in full; only the end-of-animation call waits. The weak
    // reference lets the view go in the meantime.
    qf::platform::RunLoop::main().postAfter(kScrollAnimationDuration, [weak] {
      auto s = std::static_pointer_cast<ScrollView>(weak.lock());
      if (!s) return;
      if (auto d = s->scrollDelegate_.lock()) d->scrollViewDidEndScrollingAnimation(*s);
    });
  }
}

void ScrollView::scrollRectToVisible(const Rect& r, bool animated) {
  Point o = contentOffset();
  Rect b = bounds();
  // The left edge is tested last and so wins for a rectangle wider than the view: with a width of
  // 100 and an offset of 0, a rectangle from 50 to 250 first gives 150, then 50.
  if (r.maxX() > o.x + b.width()) o.x = r.maxX() - b.width();
  if (r.x() < o.x) o.x = r.x();
  if (r.maxY() > o.y + b.height()) o.y = r.maxY() - b.height();
  if (r.y() < o.y) o.y = r.y();
  Point mn = minimumOffset(), mx = maximumOffset();
  o = {std::clamp(o.x, mn.x, mx.x), std::clamp(o.y, mn.y, mx.y)};
  setContentOffset(o, animated);
}

Point ScrollView::settled(Point p) const {
  Point mn = minimumOffset(), mx = maximumOffset();
  p = {std::clamp(p.x, mn.x, mx.x), std::clamp(p.y, mn.y, mx.y)};
  if (pagingEnabled) {
    double w = bounds().width(), h = bounds().height();
    // With pages 300 wide, an offset of 460 rounds to page 2, at 600. The second clamp matters
    // when the last page is not full: with a maximum of 500 the result is 500.
    if (w > 0) p.x = std::clamp(std::round(p.x / w) * w, mn.x, mx.x);
    if (h > 0) p.y = std::clamp(std::round(p.y / h) * h, mn.y, mx.y);
  }
  return p;
}

void ScrollView::touchesBegan(const std::vector<Touch>& t) {
  moved_ = false;
  dragging_ = false;
  if (t.empty()) return;
  touchStart_ = t.front().location;
  offsetStart_ = contentOffset();
}

void ScrollView::touchesMoved(const std::vector<Touch>& t) {
  if (!scrollEnabled || t.empty()) return;
  Point now = t.front().location;
  double dx = now.x - touchStart_.x, dy = now.y - touchStart_.y;
  if (!dragging_) {
    // Within the slop nothing moves. Beyond it the whole distance from the touch's start counts,
    // slop included.
    if (std::hypot(dx, dy) <= kDragSlop) return;
    dragging_ = true;
    moved_ = true;
    if (auto d = scrollDelegate_.lock()) d->scrollViewWillBeginDragging(*this);
  }
  bool horizontal = movesHorizontally();
  bool vertical = movesVertically();
  // Measured from the offset at the touch's start rather than the last move, so nothing
  // accumulates. A finger 30 to the left gives a dx of -30 and raises the offset by 30.
  Point p = offsetStart_;
  if (horizontal) p.x -= dx;
  if (vertical) p.y -= dy;
  // Without bouncing the content stops at its edges; pages settle only when the finger lifts.
  if (!bounces) {
    Point mn = minimumOffset(), mx = maximumOffset();
    p = {std::clamp(p.x, mn.x, mx.x), std::clamp(p.y, mn.y, mx.y)};
  }
  applyOffset(p);
}

bool ScrollView::movesHorizontally() const {
  return contentSize_.width > bounds().width() || alwaysBounceHorizontal;
}

bool ScrollView::movesVertically() const {
  // Content that fits both ways still moves vertically, so a drag has at least one axis.
  return contentSize_.height > bounds().height() || alwaysBounceVertical || !movesHorizontally();
}

void ScrollView::takeOverTouch(const Touch& start, const Touch& now, const std::function<void()>& cancelContent) {
  auto keep = sharedView();
  // Cancelling the content may send the cancel up the responder chain to this view. The flag keeps
  // that from ending a drag the view is about to continue.
  ignoreCancel_ = true;
  cancelContent();
  ignoreCancel_ = false;
  // Content that passes its touches on has let this view hear the drag so far.
  if (!dragging_) touchesBegan({start});
  touchesMoved({now});
}

void ScrollView::touchesEnded(const std::vector<Touch>&) { endDrag(); }

// A cancelled touch ends the drag but never counts as a lift-off, so
// subclasses that select on lift-off do not select under it.
void ScrollView::touchesCancelled(const std::vector<Touch>&) {
  if (ignoreCancel_) return;
  endDrag();
}

void ScrollView::endDrag() {
  if (!dragging_) return;
  auto keep = sharedView();
  // Cleared before any callback, so a nested end or cancel finds no drag to finish.
  dragging_ = false;
  notifyObservers([this](Observer& o) { o.scrollViewDragDidEnd(*this); });
  Point target = settled(contentOffset());
  // True when the finger lifts beyond the limits or between pages. The settling itself is a single
  // step between the two deceleration calls.
  bool decelerate = target != contentOffset();
  auto d = scrollDelegate_.lock();
  if (d) d->scrollViewDidEndDragging(*this, decelerate);
  if (decelerate) {
    if (d) d->scrollViewWillBeginDecelerating(*this);
    applyOffset(target);
    if (d) d->scrollViewDidEndDecelerating(*this);
  }
}


}  // namespace qf::uikit

namespace qf::uikit {

void ScrollView::setMinimumZoomScale(double scale) {
  minZoom_ = scale;
  zoomRangeChanged();
}

void ScrollView::setMaximumZoomScale(double scale) {
  maxZoom_ = scale;
  zoomRangeChanged();
}

void ScrollView::zoomRangeChanged() {
  // One recognizer is enough for later range changes, because setZoomScale reads the limits at
  // each call.
  if (pinch_ || maxZoom_ <= minZoom_) return;
  pinch_ = std::make_shared<PinchGestureRecognizer>();
  std::weak_ptr<View> weak = sharedView();
  pinch_->addAction([weak](GestureRecognizer& r) {
    auto self = std::static_pointer_cast<ScrollView>(weak.lock());
    auto& pinch = static_cast<PinchGestureRecognizer&>(r);
    if (!self) return;
    // The pinch's scale is relative to its start, so the zoom at that moment is the base: 2 with a
    // pinch of 1.5 asks for 3.
    if (pinch.state() == GestureRecognizer::State::Began) self->pinchStartZoom_ = self->zoom_;
    if (pinch.state() != GestureRecognizer::State::Cancelled) self->setZoomScale(self->pinchStartZoom_ * pinch.scale());
  });
  addGestureRecognizer(pinch_);
}

std::shared_ptr<View> ScrollView::viewForZooming() {
  auto d = scrollDelegate();
  return d ? d->viewForZoomingInScrollView(*this) : nullptr;
}

void ScrollView::setZoomScale(double scale, bool) {
  assertMainThread("ScrollView::setZoomScale");
  auto zoomed = viewForZooming();
  if (!zoomed) return;
  // If the minimum exceeds the maximum, the minimum wins; std::clamp would be undefined there.
  double next = std::max(minZoom_, std::min(maxZoom_, scale));
  if (next == zoom_) return;
  // The content size already includes the old zoom, so only the change is applied: from 2 to 3 the
  // ratio is 1.5, and a width of 200 becomes 300.
  double ratio = next / zoom_;
  zoom_ = next;
  zoomed->transform = Transform::scale(next, next);
  setContentSize({contentSize_.width * ratio, contentSize_.height * ratio});
  if (auto d = scrollDelegate()) d->scrollViewDidZoom(*this);
}

}  // namespace qf::uikit
