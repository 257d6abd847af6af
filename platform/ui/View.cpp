#include "platform/ui/View.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/MainThread.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"

namespace qf::uikit {

View::View(Rect frame) : frame_(frame), bounds_{0, 0, frame.width(), frame.height()}, layer_(std::make_shared<Layer>()) {
  layer_->frame = frame;
}

View::~View() = default;

void View::setFrame(const Rect& frame) {
  bool resized = frame.size != frame_.size;
  frame_ = frame;
  bounds_.size = frame.size;
  layer_->frame = frame;
  if (resized) {
    setNeedsLayout();
    setNeedsDisplay();
  }
}

void View::setBounds(const Rect& b) {
  Point c = center();
  bool resized = b.size != bounds_.size;
  bounds_ = b;
  if (resized) {
    frame_ = {c.x - b.width() / 2, c.y - b.height() / 2, b.width(), b.height()};
    layer_->frame = frame_;
    setNeedsDisplay();
  }
  setNeedsLayout();
}

void View::setCenter(Point c) {
  frame_.origin = {c.x - frame_.width() / 2, c.y - frame_.height() / 2};
  layer_->frame = frame_;
}

// --- coordinates ------------------------------------------------------------

static Point toScreen(const View* v, Point p) {
  for (; v; v = v->superview().get()) {
    p.x += v->frame().x() - v->bounds().x();
    p.y += v->frame().y() - v->bounds().y();
  }
  return p;
}

static Point fromScreen(const View* v, Point p) {
  if (!v) return p;
  Point origin = toScreen(v, {0, 0});
  return {p.x - origin.x, p.y - origin.y};
}

Point View::convertPointTo(Point p, const View* to) const { return fromScreen(to, toScreen(this, p)); }
Point View::convertPointFrom(Point p, const View* from) const { return fromScreen(this, toScreen(from, p)); }
Rect View::convertRectTo(const Rect& r, const View* to) const { return {convertPointTo(r.origin, to), r.size}; }
Rect View::convertRectFrom(const Rect& r, const View* from) const { return {convertPointFrom(r.origin, from), r.size}; }

// --- hierarchy --------------------------------------------------------------

Window* View::rootWindow() const {
  const View* v = this;
  while (auto s = v->superview_.lock()) v = s.get();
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

void View::notifyWindowChange(Window* oldWindow, Window* newWindow) {
  if (oldWindow == newWindow) return;
  std::function<void(View&)> will = [&](View& v) {
    v.willMoveToWindow(newWindow);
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
    if (auto fv = std::dynamic_pointer_cast<View>(fr); fv && fv->isDescendantOf(this)) fv->resignFirstResponder();
  }
  did(*this);
}

void View::detachFromSuperview() {
  auto parent = superview_.lock();
  if (!parent) return;
  auto& v = parent->subviews_;
  v.erase(std::remove_if(v.begin(), v.end(), [this](const auto& s) { return s.get() == this; }), v.end());
  superview_.reset();
}

void View::insertSubview(const std::shared_ptr<View>& view, size_t index) {
  assertMainThread();
  if (!view || isDescendantOf(view.get())) return;
  auto keep = view;
  Window* oldWindow = view->rootWindow();
  auto oldParent = view->superview_.lock();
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
  index = std::min(index, subviews_.size());
  subviews_.insert(subviews_.begin() + static_cast<std::ptrdiff_t>(index), keep);
  keep->superview_ = std::static_pointer_cast<View>(shared_from_this());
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
    if (cur < index) --index;
  }
  insertSubview(view, index);
}

void View::bringSubviewToFront(const std::shared_ptr<View>& view) {
  if (view && view->superview_.lock().get() == this) insertSubview(view, subviews_.size());
}

void View::sendSubviewToBack(const std::shared_ptr<View>& view) {
  if (view && view->superview_.lock().get() == this) insertSubview(view, 0);
}

void View::exchangeSubviews(size_t a, size_t b) {
  if (a < subviews_.size() && b < subviews_.size()) std::swap(subviews_[a], subviews_[b]);
}

void View::removeFromSuperview() {
  assertMainThread();
  auto parent = superview_.lock();
  if (!parent) return;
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
  auto subs = subviews_;
  for (auto& s : subs) s->removeFromSuperview();
}

std::shared_ptr<View> View::viewWithTag(int64_t t) {
  if (tag == t) return sharedView();
  for (auto& s : subviews_) {
    if (auto found = s->viewWithTag(t)) return found;
  }
  return nullptr;
}

std::shared_ptr<View> View::nearestCommonAncestor(const std::shared_ptr<View>& a, const std::shared_ptr<View>& b) {
  for (auto v = a; v; v = v->superview()) {
    if (b->isDescendantOf(v.get())) return v;
  }
  return nullptr;
}

// --- responder --------------------------------------------------------------

std::shared_ptr<Responder> View::nextResponder() const {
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
  if (hidden || !userInteractionEnabled || alpha <= 0.01 || !acceptsTouches()) return nullptr;
  if (!pointInside(p)) return nullptr;
  for (auto it = subviews_.rbegin(); it != subviews_.rend(); ++it) {
    const auto& s = *it;
    Point q{p.x - s->frame_.x() + s->bounds_.x(), p.y - s->frame_.y() + s->bounds_.y()};
    if (auto hit = s->hitTest(q)) return hit;
  }
  return sharedView();
}

void View::addGestureRecognizer(const std::shared_ptr<GestureRecognizer>& r) {
  if (!r) return;
  if (auto old = r->view(); old && old.get() != this) old->removeGestureRecognizer(r);
  if (std::find(recognizers_.begin(), recognizers_.end(), r) == recognizers_.end()) recognizers_.push_back(r);
  r->attach(sharedView());
}

void View::removeGestureRecognizer(const std::shared_ptr<GestureRecognizer>& r) {
  auto it = std::find(recognizers_.begin(), recognizers_.end(), r);
  if (it == recognizers_.end()) return;
  (*it)->attach(nullptr);
  recognizers_.erase(it);
}

// --- constraints ------------------------------------------------------------

void View::addConstraint(const std::shared_ptr<LayoutConstraint>& c) {
  if (!c) return;
  if (auto other = c->installedOn_.lock(); other && other.get() != this) other->removeConstraint(c);
  if (std::find(constraints_.begin(), constraints_.end(), c) == constraints_.end()) constraints_.push_back(c);
  c->installedOn_ = sharedView();
  setNeedsLayout();
}

void View::removeConstraint(const std::shared_ptr<LayoutConstraint>& c) {
  auto it = std::find(constraints_.begin(), constraints_.end(), c);
  if (it == constraints_.end()) return;
  (*it)->installedOn_.reset();
  constraints_.erase(it);
  setNeedsLayout();
}

void View::removeConstraints(const std::vector<std::shared_ptr<LayoutConstraint>>& cs) {
  for (const auto& c : cs) removeConstraint(c);
}

std::shared_ptr<LayoutConstraint> View::pin(LayoutAttribute attribute, const std::shared_ptr<View>& to,
                                            LayoutAttribute toAttribute, double constant, LayoutRelation relation) {
  translatesAutoresizingMaskIntoConstraints = false;
  auto c = LayoutConstraint::make(sharedView(), attribute, relation, to, toAttribute, 1, constant);
  c->activate();
  return c;
}

std::vector<std::shared_ptr<LayoutConstraint>> View::pinEdges(const std::shared_ptr<View>& to, EdgeInsets in) {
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

// One axis: low edge, high edge, centre and size, each with its relation.
struct Axis {
  std::optional<double> lo, hi, center, size;
  std::optional<double> minLo, maxLo, minHi, maxHi, minSize, maxSize;

  void put(int slot, LayoutRelation rel, double v) {
    std::optional<double>* eq[] = {&lo, &hi, &center, &size};
    std::optional<double>* mins[] = {&minLo, &minHi, nullptr, &minSize};
    std::optional<double>* maxs[] = {&maxLo, &maxHi, nullptr, &maxSize};
    if (rel == LayoutRelation::Equal || slot == 2) {
      *eq[slot] = v;
    } else if (rel == LayoutRelation::GreaterThanOrEqual) {
      auto& m = *mins[slot];
      m = m ? std::max(*m, v) : v;
    } else {
      auto& m = *maxs[slot];
      m = m ? std::min(*m, v) : v;
    }
  }

  // Returns origin and size along the axis.
  std::pair<double, double> solve(double curOrigin, double curSize, std::optional<double> intrinsic) const {
    double s;
    if (size) {
      s = *size;
    } else if (lo && hi) {
      s = *hi - *lo;
    } else if (lo && center) {
      s = 2 * (*center - *lo);
    } else if (hi && center) {
      s = 2 * (*hi - *center);
    } else if (intrinsic) {
      s = *intrinsic;
    } else {
      s = curSize;
    }
    if (minSize) s = std::max(s, *minSize);
    if (maxSize) s = std::min(s, *maxSize);
    double o;
    if (lo) {
      o = *lo;
    } else if (center) {
      o = *center - s / 2;
    } else if (hi) {
      o = *hi - s;
    } else {
      o = curOrigin;
    }
    if (minLo && o < *minLo) o = *minLo;
    if (maxLo && o > *maxLo) o = *maxLo;
    if (minHi && o + s < *minHi) o = *minHi - s;
    if (maxHi && o + s > *maxHi) o = *maxHi - s;
    return {o, std::max(0.0, s)};
  }
};

}  // namespace

void View::applyConstraints(View& child) {
  std::vector<std::shared_ptr<LayoutConstraint>> mine;
  for (View* v = &child; v; v = v->superview_.lock().get()) {
    for (const auto& c : v->constraints_) {
      if (c->first_.lock().get() == &child) mine.push_back(c);
    }
  }
  if (mine.empty()) return;
  Axis ax, ay;
  for (const auto& c : mine) {
    LayoutAttribute a = normalized(c->firstAttribute_);
    double value = c->constant_;
    if (c->hasSecond_) {
      auto second = c->second_.lock();
      if (!second) continue;
      Rect r = second.get() == this ? bounds_ : convertRectFrom(second->bounds_, second.get());
      value = attributeOf(r, normalized(c->secondAttribute_)) * c->multiplier_ + c->constant_;
    }
    Axis& axis = horizontal(a) ? ax : ay;
    int slot = 0;
    switch (a) {
      case LayoutAttribute::Left: case LayoutAttribute::Top: slot = 0; break;
      case LayoutAttribute::Right: case LayoutAttribute::Bottom: slot = 1; break;
      case LayoutAttribute::CenterX: case LayoutAttribute::CenterY: slot = 2; break;
      case LayoutAttribute::Width: case LayoutAttribute::Height: slot = 3; break;
      default: continue;
    }
    axis.put(slot, c->relation_, value);
  }
  auto intrinsic = child.intrinsicContentSize();
  Rect f = child.frame_;
  auto [x, w] = ax.solve(f.x(), f.width(), intrinsic ? std::optional<double>(intrinsic->width) : std::nullopt);
  auto [y, h] = ay.solve(f.y(), f.height(), intrinsic ? std::optional<double>(intrinsic->height) : std::nullopt);
  Rect next{x, y, w, h};
  if (next != f) child.setFrame(next);
}

// --- layout -----------------------------------------------------------------

void View::layoutSubviews() {
  // Two passes settle constraints between siblings placed in either order.
  for (int pass = 0; pass < 2; ++pass) {
    auto subs = subviews_;
    for (auto& s : subs) applyConstraints(*s);
  }
}

void View::layoutTree(int depth) {
  if (depth > 256) return;
  needsLayout_ = false;
  layoutSubviews();
  if (needsDisplay_) {
    needsDisplay_ = false;
    drawing_ = DrawingContext(bounds_);
    drawRect(drawing_, bounds_);
  }
  auto subs = subviews_;
  for (auto& s : subs) s->layoutTree(depth + 1);
}

void View::layoutIfNeeded() {
  assertMainThread();
  layoutTree(0);
}

Size View::sizeThatFits(Size) const {
  if (auto s = intrinsicContentSize()) return *s;
  return frame_.size;
}

void View::sizeToFit() {
  Size s = sizeThatFits({std::numeric_limits<double>::infinity(), std::numeric_limits<double>::infinity()});
  setFrame({frame_.origin, s});
}

}  // namespace qf::uikit
