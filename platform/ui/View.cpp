/*
 * Keeps a tree of views, owned downwards through subviews_ with weak links back up, and gives them
 * their frames, touches and redraws. Changes of size, hierarchy or constraints mark views in a
 * shared list, and one deferred pass on the main loop finds their windows and walks those trees
 * from the top. On the way down a parent solves its subviews' constraints, one axis at a time,
 * before the subviews lay themselves out. The list and the pending task are shared statics, which
 * is why the methods that change a view assert the main thread.
 */
#include "platform/ui/View.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/runtime/Runtime.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/MainThread.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"

namespace qf::uikit {

// bounds_ starts at origin zero with the frame's size. The layer holds its own copy of the frame,
// so code that writes frame_ must write layer_->frame too.
View::View(Rect frame) : frame_(frame), bounds_{0, 0, frame.width(), frame.height()}, layer_(std::make_shared<Layer>()) {
  layer_->frame = frame;
}

View::~View() = default;

void View::setFrame(const Rect& frame) {
  assertMainThread("View::setFrame");
  bool resized = frame.size != frame_.size;
  frame_ = frame;
  bounds_.size = frame.size;
  layer_->frame = frame;
  // A pure move leaves the content as it is, so only a new size asks for layout and drawing.
  if (resized) {
    setNeedsLayout();
    setNeedsDisplay();
  }
}

void View::setBounds(const Rect& b) {
  assertMainThread("View::setBounds");
  // Read before anything changes, because a resize through the bounds keeps the centre in place:
  // with centre 50, a new width of 60 puts the frame's x at 20.
  Point c = center();
  bool resized = b.size != bounds_.size;
  bounds_ = b;
  if (resized) {
    frame_ = {c.x - b.width() / 2, c.y - b.height() / 2, b.width(), b.height()};
    layer_->frame = frame_;
    setNeedsDisplay();
  }
  // Runs for a changed origin alone as well, unlike setFrame, which marks only on a new size.
  setNeedsLayout();
}

void View::setCenter(Point c) {
  assertMainThread("View::setCenter");
  frame_.origin = {c.x - frame_.width() / 2, c.y - frame_.height() / 2};
  layer_->frame = frame_;
}

// --- coordinates ------------------------------------------------------------

static Point toScreen(const View* v, Point p) {
  // Each step goes from a view's bounds space to its superview's. With frame x 10 and bounds x 30,
  // the point 35 becomes 15. The topmost view's own frame is added too, so the result is in screen
  // space.
  for (; v; v = v->superview().get()) {
    p.x += v->frame().x() - v->bounds().x();
    p.y += v->frame().y() - v->bounds().y();
  }
  return p;
}

// The inverse of toScreen. The mapping is a pure shift, so the screen position of the view's (0,
// 0) is the whole difference. A null view stands for the screen in both functions.
static Point fromScreen(const View* v, Point p) {
  if (!v) return p;
  Point origin = toScreen(v, {0, 0});
  return {p.x - origin.x, p.y - origin.y};
}

Point View::convertPointTo(Point p, const View* to) const { return fromScreen(to, toScreen(this, p)); }
Point View::convertPointFrom(Point p, const View* from) const { return fromScreen(this, toScreen(from, p)); }
// Only the origin is converted; the size carries over because the mapping never scales.
Rect View::convertRectTo(const Rect& r, const View* to) const { return {convertPointTo(r.origin, to), r.size}; }
Rect View::convertRectFrom(const Rect& r, const View* from) const { return {convertPointFrom(r.origin, from), r.size}; }

// --- hierarchy --------------------------------------------------------------

Window* View::rootWindow() const {
  const View* v = this;
  while (auto s = v->superview_.lock()) v = s.get();
  // Null when the topmost view is no window, that is, when the tree is not on any window.
  return dynamic_cast<Window*>(const_cast<View*>(v));
}

std::shared_ptr<Window> View::window() const {
  Window* w = rootWindow();
  return w ? std::static_pointer_cast<Window>(w->sharedView()) : nullptr;
}

bool View::isDescendantOf(const View* ancestor) const {
  for (const View* v = this; v; v = v->superview_.lock().get()) {
    if (v == ancestor) return true;
  }
  return false;
}

// Called once the superview links have changed. It runs over the whole subtree twice, parents
// before children, and the "will" pass is complete before the "did" pass starts.
void View::notifyWindowChange(Window* oldWindow, Window* newWindow) {
  if (oldWindow == newWindow) return;
  std::function<void(View&)> will = [&](View& v) {
    v.willMoveToWindow(newWindow);
    // Copied so that a callback which adds or removes subviews does not invalidate the loop.
    auto subs = v.subviews_;
    for (auto& s : subs) will(*s);
  };
  std::function<void(View&)> did = [&](View& v) {
    v.didMoveToWindow();
    auto subs = v.subviews_;
    for (auto& s : subs) did(*s);
  };
  will(*this);
  if (!newWindow) {
    auto fr = Responder::currentFirstResponder();
    // Focus inside a subtree that leaves its window is given up here, between the two passes; a
    // move straight from one window to another keeps it.
    if (auto fv = std::dynamic_pointer_cast<View>(fr); fv && fv->isDescendantOf(this)) fv->resignFirstResponder();
  }
  did(*this);
}

// The erase can drop the parent's reference, possibly the last one, and superview_ is still
// touched after it, so callers must hold the view themselves.
void View::detachFromSuperview() {
  auto parent = superview_.lock();
  if (!parent) return;
  auto& v = parent->subviews_;
  v.erase(std::remove_if(v.begin(), v.end(), [this](const auto& s) { return s.get() == this; }), v.end());
  superview_.reset();
}

void View::insertSubview(const std::shared_ptr<View>& view, size_t index) {
  assertMainThread("View::insertSubview");
  // Refuses this view itself and its ancestors, since either would close a cycle; isDescendantOf
  // counts a view as its own descendant.
  if (!view || isDescendantOf(view.get())) return;
  auto keep = view;
  // Taken before the detach, after which the old window can no longer be reached by climbing.
  Window* oldWindow = view->rootWindow();
  auto oldParent = view->superview_.lock();
  // A view that is already a child is only reordered, with no move callbacks and no layout mark.
  // The index counts positions after the view has been taken out.
  if (oldParent.get() == this) {
    auto& v = subviews_;
    v.erase(std::remove(v.begin(), v.end(), keep), v.end());
    index = std::min(index, v.size());
    v.insert(v.begin() + static_cast<std::ptrdiff_t>(index), keep);
    return;
  }
  keep->willMoveToSuperview(this);
  if (oldParent) {
    oldParent->willRemoveSubview(keep.get());
    keep->detachFromSuperview();
  }
  // Clamped after the callbacks above, which may have changed subviews_.
  index = std::min(index, subviews_.size());
  subviews_.insert(subviews_.begin() + static_cast<std::ptrdiff_t>(index), keep);
  keep->superview_ = std::static_pointer_cast<View>(shared_from_this());
  // The list entry and the superview link are both in place by now, so rootWindow() and the
  // callbacks see the new position.
  keep->notifyWindowChange(oldWindow, rootWindow());
  keep->didMoveToSuperview();
  didAddSubview(keep.get());
  setNeedsLayout();
}

void View::addSubview(const std::shared_ptr<View>& view) { insertSubview(view, subviews_.size()); }

void View::insertSubviewBelow(const std::shared_ptr<View>& view, const std::shared_ptr<View>& sibling) {
  auto it = std::find(subviews_.begin(), subviews_.end(), sibling);
  if (!sibling || it == subviews_.end()) return addSubview(view);
  size_t index = static_cast<size_t>(it - subviews_.begin());
  if (view && view->superview_.lock().get() == this) {
    auto cur = static_cast<size_t>(std::find(subviews_.begin(), subviews_.end(), view) - subviews_.begin());
    // insertSubview counts after taking the view out, so a view that stands earlier shifts the
    // target down by one. In [A, B, C], A below C starts at index 2, becomes 1 and gives [B, A,
    // C].
    if (cur < index) --index;
  }
  insertSubview(view, index);
}

void View::insertSubviewAbove(const std::shared_ptr<View>& view, const std::shared_ptr<View>& sibling) {
  auto it = std::find(subviews_.begin(), subviews_.end(), sibling);
  if (!sibling || it == subviews_.end()) return addSubview(view);
  size_t index = static_cast<size_t>(it - subviews_.begin()) + 1;
  if (view && view->superview_.lock().get() == this) {
    auto cur = static_cast<size_t>(std::find(subviews_.begin(), subviews_.end(), view) - subviews_.begin());
    // The same shift: in [A, B, C], A above B starts at 2, becomes 1 and gives [B, A, C]. A view
    // placed above itself stays where it is.
    if (cur < index) --index;
  }
  insertSubview(view, index);
}

void View::bringSubviewToFront(const std::shared_ptr<View>& view) {
  // The size is one past the last slot once the view has been taken out; the reorder clamps it.
  if (view && view->superview_.lock().get() == this) insertSubview(view, subviews_.size());
}

void View::sendSubviewToBack(const std::shared_ptr<View>& view) {
  if (view && view->superview_.lock().get() == this) insertSubview(view, 0);
}

void View::exchangeSubviews(size_t a, size_t b) {
  assertMainThread("View::exchangeSubviews");
  if (a < subviews_.size() && b < subviews_.size()) std::swap(subviews_[a], subviews_[b]);
}

void View::removeFromSuperview() {
  assertMainThread("View::removeFromSuperview");
  auto parent = superview_.lock();
  if (!parent) return;
  // Keeps the view alive through the callbacks below, since the parent's list may hold the last
  // other reference.
  auto keep = sharedView();
  Window* oldWindow = rootWindow();
  willMoveToSuperview(nullptr);
  parent->willRemoveSubview(this);
  detachFromSuperview();
  notifyWindowChange(oldWindow, nullptr);
  didMoveToSuperview();
  parent->setNeedsLayout();
}

void View::removeAllSubviews() {
  // Copied because each removal edits subviews_.
  auto subs = subviews_;
  for (auto& s : subs) s->removeFromSuperview();
}

namespace {
// Grows by one for each view that viewWithTag visits on this thread and is not reset, so the cost
// of one search is the difference of two readings.
thread_local uint64_t searchedByTag = 0;
}  // namespace

uint64_t View::viewsSearchedByTag() { return searchedByTag; }

std::shared_ptr<View> View::viewWithTag(int64_t t) {
  ++searchedByTag;
  // The view itself is tried first, then its subviews depth first from the back, so with equal
  // tags the first in that order wins.
  if (tag == t) return sharedView();
  for (auto& s : subviews_) {
    if (auto found = s->viewWithTag(t)) return found;
  }
  return nullptr;
}

std::shared_ptr<View> View::nearestCommonAncestor(const std::shared_ptr<View>& a, const std::shared_ptr<View>& b) {
  // Climbs from `a`. Since a view counts as its own descendant, the answer can be `a` or `b`
  // itself. A null `a` gives null; otherwise `b` must not be null.
  for (auto v = a; v; v = v->superview()) {
    if (b->isDescendantOf(v.get())) return v;
  }
  return nullptr;
}

// --- responder --------------------------------------------------------------

std::shared_ptr<Responder> View::nextResponder() const {
  // The first link still alive wins, so an expired owner or controller falls through to the
  // superview.
  if (auto owner = inputOwner_.lock()) return owner;
  if (auto vc = viewController_.lock()) return vc;
  return superview_.lock();
}

std::shared_ptr<ViewController> View::nearestViewController() const {
  for (auto v = sharedView(); v; v = v->superview()) {
    if (auto vc = v->viewController_.lock()) return vc;
  }
  return nullptr;
}

bool View::endEditing(bool force) {
  auto fr = Responder::currentFirstResponder();
  auto fv = std::dynamic_pointer_cast<View>(fr);
  // No focus inside this view means there is nothing to end, which counts as success.
  if (!fv || !fv->isDescendantOf(this)) return true;
  if (!force) return fv->resignFirstResponder();
  // Forced: the focus goes even when the input would rather keep it.
  if (!fv->resignFirstResponder()) {
    auto keep = fv;
    fv->forceResign();
  }
  return true;
}

// --- touches ----------------------------------------------------------------

std::shared_ptr<View> View::hitTest(Point p) {
  // Returning here shuts out the whole subtree, whatever the state of the subviews.
  if (hidden || !userInteractionEnabled || alpha < kMinimumTouchAlpha || !acceptsTouches()) return nullptr;
  // A subview that sticks out past this view gets no touch there, because this test fails before
  // the subview is asked.
  if (!pointInside(p)) return nullptr;
  for (auto it = subviews_.rbegin(); it != subviews_.rend(); ++it) {
    const auto& s = *it;
    // Later subviews lie in front and are asked first. The point moves into the subview's bounds
    // space: 50 with frame x 20 and bounds x 100 becomes 130.
    Point q{p.x - s->frame_.x() + s->bounds_.x(), p.y - s->frame_.y() + s->bounds_.y()};
    if (auto hit = s->hitTest(q)) return hit;
  }
  return sharedView();
}

void View::addGestureRecognizer(const std::shared_ptr<GestureRecognizer>& r) {
  assertMainThread("View::addGestureRecognizer");
  if (!r) return;
  // A recogniser sits on one view at a time, so it leaves the old one before it is attached here.
  if (auto old = r->view(); old && old.get() != this) old->removeGestureRecognizer(r);
  if (std::find(recognizers_.begin(), recognizers_.end(), r) == recognizers_.end()) recognizers_.push_back(r);
  r->attach(sharedView());
}

void View::removeGestureRecognizer(const std::shared_ptr<GestureRecognizer>& r) {
  assertMainThread("View::removeGestureRecognizer");
  auto it = std::find(recognizers_.begin(), recognizers_.end(), r);
  if (it == recognizers_.end()) return;
  (*it)->attach(nullptr);
  recognizers_.erase(it);
}

// --- constraints ------------------------------------------------------------

void View::addConstraint(const std::shared_ptr<LayoutConstraint>& c) {
  assertMainThread("View::addConstraint");
  if (!c) return;
  // As with recognisers, a constraint is installed on one view at a time.
  if (auto other = c->installedOn_.lock(); other && other.get() != this) other->removeConstraint(c);
  if (std::find(constraints_.begin(), constraints_.end(), c) == constraints_.end()) constraints_.push_back(c);
  c->installedOn_ = sharedView();
  setNeedsLayout();
  c->markPlacedView();
}

void View::removeConstraint(const std::shared_ptr<LayoutConstraint>& c) {
  assertMainThread("View::removeConstraint");
  auto it = std::find(constraints_.begin(), constraints_.end(), c);
  if (it == constraints_.end()) return;
  // Copied because `c` may refer to the very element erased below, and markPlacedView still needs
  // the constraint.
  auto removed = *it;
  removed->installedOn_.reset();
  constraints_.erase(it);
  setNeedsLayout();
  removed->markPlacedView();
}

void View::removeConstraints(const std::vector<std::shared_ptr<LayoutConstraint>>& cs) {
  for (const auto& c : cs) removeConstraint(c);
}

std::shared_ptr<LayoutConstraint> View::pin(LayoutAttribute attribute, const std::shared_ptr<View>& to,
                                            LayoutAttribute toAttribute, double constant, LayoutRelation relation) {
  // With this off, setNeedsLayout also marks the superview, whose layout is what places this view.
  translatesAutoresizingMaskIntoConstraints = false;
  auto c = LayoutConstraint::make(sharedView(), attribute, relation, to, toAttribute, 1, constant);
  c->activate();
  return c;
}

std::vector<std::shared_ptr<LayoutConstraint>> View::pinEdges(const std::shared_ptr<View>& to, EdgeInsets in) {
  // Constants add towards larger coordinates, so the bottom and right insets are negated: an inset
  // of 8 puts the bottom edge 8 above the other view's.
  return {pin(LayoutAttribute::Top, to, LayoutAttribute::Top, in.top),
          pin(LayoutAttribute::Left, to, LayoutAttribute::Left, in.left),
          pin(LayoutAttribute::Bottom, to, LayoutAttribute::Bottom, -in.bottom),
          pin(LayoutAttribute::Right, to, LayoutAttribute::Right, -in.right)};
}

std::shared_ptr<LayoutConstraint> View::setDimension(LayoutAttribute dimension, double constant,
                                                     LayoutRelation relation) {
  translatesAutoresizingMaskIntoConstraints = false;
  auto c = LayoutConstraint::size(sharedView(), dimension, constant, relation);
  c->activate();
  return c;
}

namespace {

LayoutAttribute normalized(LayoutAttribute a) {
  if (a == LayoutAttribute::Leading) return LayoutAttribute::Left;
  if (a == LayoutAttribute::Trailing) return LayoutAttribute::Right;
  return a;
}

bool horizontal(LayoutAttribute a) {
  return a == LayoutAttribute::Left || a == LayoutAttribute::Right || a == LayoutAttribute::CenterX ||
         a == LayoutAttribute::Width;
}

double attributeOf(const Rect& r, LayoutAttribute a) {
  switch (a) {
    case LayoutAttribute::Left: return r.x();
    case LayoutAttribute::Right: return r.maxX();
    case LayoutAttribute::Top: return r.y();
    case LayoutAttribute::Bottom: return r.maxY();
    case LayoutAttribute::Width: return r.width();
    case LayoutAttribute::Height: return r.height();
    case LayoutAttribute::CenterX: return r.midX();
    case LayoutAttribute::CenterY: return r.midY();
    default: return 0;
  }
}

// Differences up to this count as none, so rounding neither reports a conflict nor keeps the
// constraint rounds going.
constexpr double kSameValue = 1e-6;
// Asks of this priority or more can contradict each other; weaker ones just give way.
constexpr float kRequired = 1000;

// One axis of one view: what its constraints ask of its low edge, high edge,
// centre and size.
struct Axis {
  // The values index the eq arrays below, which have one entry for each slot.
  enum Slot { kLo, kHi, kCenter, kSize };
  struct Ask {
    int slot;
    LayoutRelation relation;
    double value;
    float priority;
  };
  std::vector<Ask> asks;
  bool conflict = false;

  void put(int slot, LayoutRelation rel, double v, float priority) {
    // A centre has no sensible inequality here; it is taken as an equality.
    asks.push_back({slot, slot == kCenter ? LayoutRelation::Equal : rel, v, priority});
  }

  // Origin and size along the axis from the equalities set, or the current
  // ones where they say nothing.
  static std::pair<double, double> place(const std::optional<double> (&eq)[4], double curOrigin, double curSize,
                                         std::optional<double> intrinsic) {
    // The size comes first because the origin may be worked out from it. Any two of low edge, high
    // edge and centre fix it: low 10 with centre 40 gives 60.
    double s;
    if (eq[kSize]) {
      s = *eq[kSize];
    } else if (eq[kLo] && eq[kHi]) {
      s = *eq[kHi] - *eq[kLo];
    } else if (eq[kLo] && eq[kCenter]) {
      s = 2 * (*eq[kCenter] - *eq[kLo]);
    } else if (eq[kHi] && eq[kCenter]) {
      s = 2 * (*eq[kHi] - *eq[kCenter]);
    } else if (intrinsic) {
      s = *intrinsic;
    } else {
      s = curSize;
    }
    double o;
    // The low edge goes before the centre, and the centre before the high edge. With low 10, high
    // 50 and size 30 the high edge is passed over, and satisfied() then finds it unmet.
    if (eq[kLo]) {
      o = *eq[kLo];
    } else if (eq[kCenter]) {
      o = *eq[kCenter] - s / 2;
    } else if (eq[kHi]) {
      o = *eq[kHi] - s;
    } else {
      o = curOrigin;
    }
    return {o, s};
  }

  static int count(const std::optional<double> (&eq)[4]) {
    int n = 0;
    for (const auto& e : eq) n += e ? 1 : 0;
    return n;
  }

  // An edge ask moves the origin and keeps the size; a size ask keeps the origin. A high edge of
  // at most 80, with origin 30 and size 60, moves the origin to 20.
  static void clamp(const Ask& a, double& o, double& s) {
    bool atLeast = a.relation == LayoutRelation::GreaterThanOrEqual;
    switch (a.slot) {
      case kLo:
        if (atLeast ? o < a.value : o > a.value) o = a.value;
        break;
      case kHi:
        if (atLeast ? o + s < a.value : o + s > a.value) o = a.value - s;
        break;
      case kSize:
        if (atLeast ? s < a.value : s > a.value) s = a.value;
        break;
      default: break;
    }
  }

  static bool satisfied(const Ask& a, double o, double s) {
    double v = a.slot == kLo ? o : a.slot == kHi ? o + s : a.slot == kCenter ? o + s / 2 : s;
    if (a.relation == LayoutRelation::Equal) return std::abs(v - a.value) <= kSameValue;
    return a.relation == LayoutRelation::GreaterThanOrEqual ? v >= a.value - kSameValue : v <= a.value + kSameValue;
  }

  // Returns origin and size along the axis.
  std::pair<double, double> solve(double curOrigin, double curSize, std::optional<double> intrinsic) {
    auto ordered = asks;
    // Stable, so asks of equal priority keep the order in which they were collected, and the
    // earlier one fills a slot first.
    std::stable_sort(ordered.begin(), ordered.end(), [](const Ask& a, const Ask& b) { return a.priority > b.priority; });
    std::optional<double> eq[4];
    // Required equalities first: two for one slot that disagree, or more than
    // the axis can take that disagree, contradict each other.
    std::vector<const Ask*> requiredEq;
    for (const auto& a : ordered) {
      if (a.priority < kRequired || a.relation != LayoutRelation::Equal) continue;
      if (eq[a.slot] && std::abs(*eq[a.slot] - a.value) > kSameValue) conflict = true;
      if (!eq[a.slot]) eq[a.slot] = a.value;
      requiredEq.push_back(&a);
    }
    // Two slots settle an axis, so a third has to agree with the result. Low 0, high 100 and size
    // 100 do; with size 90 the high edge lands on 90 and the conflict is set.
    if (count(eq) > 2) {
      auto [o, s] = place(eq, curOrigin, curSize, intrinsic);
      for (const auto* a : requiredEq) conflict = conflict || !satisfied(*a, o, s);
    }
    bool fixedByRequired = count(eq) >= 2;
    // Optional equalities fill what the required ones leave open, the
    // strongest first.
    for (const auto& a : ordered) {
      if (a.priority >= kRequired || a.relation != LayoutRelation::Equal) continue;
      // A third value would overdetermine the axis. An optional ask that finds no room is dropped
      // without counting as a conflict.
      if (count(eq) >= 2 || eq[a.slot]) continue;
      eq[a.slot] = a.value;
    }
    auto [o, s] = place(eq, curOrigin, curSize, intrinsic);
    if (!fixedByRequired) {
      // Weakest first, so the strongest is applied last and has the final say.
      for (auto it = ordered.rbegin(); it != ordered.rend(); ++it) {
        if (it->priority < kRequired && it->relation != LayoutRelation::Equal) clamp(*it, o, s);
      }
    }
    // Required inequalities last, so nothing optional can break them; one
    // that the required equalities break is a contradiction.
    for (const auto& a : ordered) {
      if (a.priority < kRequired || a.relation == LayoutRelation::Equal) continue;
      if (fixedByRequired && !satisfied(a, o, s)) conflict = true;
    }
    // Sizes go before edges, because the high-edge clamp depends on the size. From origin 0 and
    // size 50, a size of at least 100 and a high edge of at most 80 give size 100, then origin
    // -20.
    for (const auto& a : ordered) {
      if (a.priority >= kRequired && a.relation != LayoutRelation::Equal && a.slot == kSize) clamp(a, o, s);
    }
    for (const auto& a : ordered) {
      if (a.priority >= kRequired && a.relation != LayoutRelation::Equal && a.slot != kSize) clamp(a, o, s);
    }
    // Edges that cross, such as low 50 with high 30, give a negative size, which becomes zero.
    return {o, std::max(0.0, s)};
  }
};

}  // namespace

bool View::applyConstraints(View& child, bool reportConflicts) {
  std::vector<std::shared_ptr<LayoutConstraint>> mine;
  // A constraint that places the child may be installed on the child or on any view above it, so
  // the climb goes up to the root.
  for (View* v = &child; v; v = v->superview_.lock().get()) {
    for (const auto& c : v->constraints_) {
      if (c->first_.lock().get() == &child) mine.push_back(c);
    }
  }
  if (mine.empty()) return false;
  Axis ax, ay;
  for (const auto& c : mine) {
    LayoutAttribute a = normalized(c->firstAttribute_);
    double value = c->constant_;
    if (c->hasSecond_) {
      auto second = c->second_.lock();
      if (!second) continue;
      // Values are worked out in this view's bounds space, the one child.frame_ is given in; this
      // view's own bounds are already in it.
      Rect r = second.get() == this ? bounds_ : convertRectFrom(second->bounds_, second.get());
      // A right edge at 200 with multiplier 0.5 and constant -8 asks for 92.
      value = attributeOf(r, normalized(c->secondAttribute_)) * c->multiplier_ + c->constant_;
    }
    Axis& axis = horizontal(a) ? ax : ay;
    int slot = 0;
    switch (a) {
      case LayoutAttribute::Left: case LayoutAttribute::Top: slot = Axis::kLo; break;
      case LayoutAttribute::Right: case LayoutAttribute::Bottom: slot = Axis::kHi; break;
      case LayoutAttribute::CenterX: case LayoutAttribute::CenterY: slot = Axis::kCenter; break;
      case LayoutAttribute::Width: case LayoutAttribute::Height: slot = Axis::kSize; break;
      default: continue;
    }
    axis.put(slot, c->relation_, value, c->priority);
  }
  // Only a fallback: the solver uses it on an axis where the equalities do not give a size.
  auto intrinsic = child.intrinsicContentSize();
  Rect f = child.frame_;
  auto [x, w] = ax.solve(f.x(), f.width(), intrinsic ? std::optional<double>(intrinsic->width) : std::nullopt);
  auto [y, h] = ay.solve(f.y(), f.height(), intrinsic ? std::optional<double>(intrinsic->height) : std::nullopt);
  if (reportConflicts && (ax.conflict || ay.conflict)) {
    std::string which = ax.conflict && ay.conflict ? "both axes" : ax.conflict ? "the horizontal axis" : "the vertical axis";
    std::string name = "<" + child.className() + ">";
    if (!child.accessibilityIdentifier.empty()) name += " \"" + child.accessibilityIdentifier + "\"";
    qf::platform::Runtime::report(qf::platform::Runtime::Severity::Warning,
                                  "layout: required constraints of " + name + " contradict each other on " + which);
  }
  Rect next{x, y, w, h};
  // False for an unchanged frame is what lets the rounds in layoutSubviews stop.
  if (std::abs(next.x() - f.x()) <= kSameValue && std::abs(next.y() - f.y()) <= kSameValue &&
      std::abs(next.width() - f.width()) <= kSameValue && std::abs(next.height() - f.height()) <= kSameValue) {
    return false;
  }
  child.setFrame(next);
  return true;
}

// --- layout -----------------------------------------------------------------

namespace {

// Sibling constraints may depend on each other in any order; each round
// settles at least one more link of a chain.
constexpr int kMaxConstraintRounds = 32;
// Layout that keeps marking views again is cut off after this many passes.
constexpr int kMaxLayoutPasses = 16;

std::vector<std::weak_ptr<View>>& markedViews() {
  static std::vector<std::weak_ptr<View>> marked;
  return marked;
}

// The view whose layoutSubviews() is running: what it does to its own
// subviews needs no second layout of it.
const View* g_layingOut = nullptr;

std::weak_ptr<qf::platform::Timer>& layoutTask() {
  static std::weak_ptr<qf::platform::Timer> task;
  return task;
}

}  // namespace

void View::layoutSubviews() {
  auto subs = subviews_;
  for (int round = 0; round < kMaxConstraintRounds; ++round) {
    bool changed = false;
    // applyConstraints stands first in the ||, so it still runs for the remaining subviews after
    // one has changed.
    for (auto& s : subs) changed = applyConstraints(*s, false) || changed;
    if (!changed) break;
  }
  // The settled frames, once more, to find what cannot be met.
  for (auto& s : subs) applyConstraints(*s, true);
}

void View::markForLayoutPass() {
  // The list of marked views and the pending pass belong to the main loop.
  // A debug build has stopped at the caller by now; elsewhere the mark is
  // handed to the loop rather than racing its pass.
  if (!qf::platform::DispatchQueue::isMainQueue()) {
    std::weak_ptr<View> weak = std::static_pointer_cast<View>(weak_from_this().lock());
    qf::platform::RunLoop::main().post([weak] {
      if (auto v = weak.lock()) v->markForLayoutPass();
    });
    return;
  }
  auto self = weak_from_this().lock();
  if (!self) return;  // being made or destroyed
  // The flag keeps a view from being listed twice; the pass clears it when it takes the view out.
  if (!inLayoutQueue_) {
    inLayoutQueue_ = true;
    markedViews().push_back(std::static_pointer_cast<View>(self));
  }
  // While the pending task is alive no second one is posted, so the changes made before it runs
  // share one pass.
  if (!layoutTask().expired()) return;
  layoutTask() = qf::platform::RunLoop::main().postAfter(0, [] { View::layoutPendingViews(); });
}

void View::setNeedsLayout() {
  assertMainThread("View::setNeedsLayout");
  needsLayout_ = true;
  markForLayoutPass();
  // Where constraints place this view, what changed may move it too.
  if (!translatesAutoresizingMaskIntoConstraints) {
    // Marks one level up only, since it does not go through the parent's setNeedsLayout. A parent
    // that is being laid out is skipped, as the frames it sets on its own subviews would otherwise
    // mark it again.
    if (auto parent = superview_.lock(); parent && !parent->needsLayout_ && parent.get() != g_layingOut) {
      parent->needsLayout_ = true;
      parent->markForLayoutPass();
    }
  }
}

void View::setNeedsDisplay() {
  assertMainThread("View::setNeedsDisplay");
  needsDisplay_ = true;
  markForLayoutPass();
}

void View::layoutTree(int depth) {
  if (depth > 256) return;
  if (needsLayout_) {
    // Cleared before the call, so a mark made during layoutSubviews stands and brings another
    // layout.
    needsLayout_ = false;
    // Saved and restored because a layoutIfNeeded inside layoutSubviews can start another view's
    // layout within this one.
    const View* outer = g_layingOut;
    g_layingOut = this;
    layoutSubviews();
    g_layingOut = outer;
    // The controller hears of it once this view's subviews have their frames, but before they have
    // laid out their own contents.
    if (auto controller = viewController_.lock()) controller->viewDidLayoutSubviews();
  }
  if (needsDisplay_) {
    needsDisplay_ = false;
    // Drawn after this view's own layout, into a new context, so nothing of the previous drawing
    // is kept.
    drawing_ = DrawingContext(bounds_);
    drawRect(drawing_, bounds_);
  }
  auto subs = subviews_;
  // Goes down last, so the subviews lay out inside the frames just given to them. Unmarked views
  // are walked through as well, since a marked one may lie below.
  for (auto& s : subs) s->layoutTree(depth + 1);
}

void View::layoutIfNeeded() {
  assertMainThread("View::layoutIfNeeded");
  layoutTree(0);
}

void View::discardPendingLayout() {
  assertMainThread("View::discardPendingLayout");
  for (auto& weak : markedViews()) {
    // A view dropped from the list with its flag still set would not be queued again.
    if (auto v = weak.lock()) v->inLayoutQueue_ = false;
  }
  markedViews().clear();
}

void View::layoutPendingViews() {
  assertMainThread("View::layoutPendingViews");
  for (int pass = 0; pass < kMaxLayoutPasses; ++pass) {
    std::vector<std::weak_ptr<View>> marked;
    // Swapped out so that marks made during this pass gather in an empty list and are taken up by
    // the next one.
    marked.swap(markedViews());
    if (marked.empty()) return;
    // Views outside every window wait until they are shown.
    std::vector<std::shared_ptr<Window>> roots;
    for (auto& weak : marked) {
      auto v = weak.lock();
      if (!v) continue;
      // Cleared before the layout, so the view can be queued again while it runs. A view with no
      // window leaves the list here but keeps needsLayout_, and a later walk that reaches it does
      // the work.
      v->inLayoutQueue_ = false;
      auto w = v->window();
      if (w && std::find(roots.begin(), roots.end(), w) == roots.end()) roots.push_back(w);
    }
    for (auto& w : roots) w->layoutTree(0);
  }
  // Empty here means the last allowed pass was the one that settled. Otherwise the remaining marks
  // are dropped, so the loop is not kept busy by views that mark each other.
  if (markedViews().empty()) return;
  discardPendingLayout();
  qf::platform::Runtime::report(qf::platform::Runtime::Severity::Warning,
                                "layout did not settle: views kept asking for layout");
}

Size View::sizeThatFits(Size) const {
  if (auto s = intrinsicContentSize()) return *s;
  return frame_.size;
}

void View::sizeToFit() {
  // Infinity in both directions asks for the size the view would take with no limit on it; the
  // origin stays put.
  Size s = sizeThatFits({std::numeric_limits<double>::infinity(), std::numeric_limits<double>::infinity()});
  setFrame({frame_.origin, s});
}

}  // namespace qf::uikit
