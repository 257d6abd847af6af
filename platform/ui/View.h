#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/Color.h"
#include "platform/ui/DrawingContext.h"
#include "platform/ui/Geometry.h"
#include "platform/ui/Layer.h"
#include "platform/ui/LayoutConstraint.h"
#include "platform/ui/MainThread.h"
#include "platform/ui/Responder.h"

namespace qf::uikit {

class GestureRecognizer;
class ViewController;
class Window;

enum class ContentMode {
  ScaleToFill, ScaleAspectFit, ScaleAspectFill, Redraw, Center, Top, Bottom, Left, Right,
  TopLeft, TopRight, BottomLeft, BottomRight
};

// A rectangle on screen in a retained tree. A view owns its subviews, its
// layer, its gesture recognisers and the constraints installed on it; it
// knows its superview and its owning controller only weakly. Views are
// always made with std::make_shared (they hand out shared_from_this).
//
// Layout: setNeedsLayout() (and any change of a constraint, a size or the
// subviews) marks a view, and one coalesced task on the main loop lays out
// the marked views of every window, parents first; layoutIfNeeded() does the
// same for one subtree at once, and a view nobody marked is left alone. The
// base layoutSubviews() places every subview that has constraints, solving
// them to a fixed point (subclasses that override it call it first); an
// optional constraint (priority below 1000) gives way to required ones, and
// required ones that contradict each other are reported. Then drawRect()
// runs for views that asked for display.
class View : public Responder {
 public:
  explicit View(Rect frame = {});
  ~View() override;

  // The class name a dump and a "pop to the page of class X" see. Every
  // subclass names itself.
  virtual std::string className() const { return "View"; }
  std::shared_ptr<View> sharedView() { return std::static_pointer_cast<View>(shared_from_this()); }
  std::shared_ptr<const View> sharedView() const {
    return std::static_pointer_cast<const View>(shared_from_this());
  }

  // --- geometry
  Rect frame() const { return frame_; }
  virtual void setFrame(const Rect& frame);
  Rect bounds() const { return bounds_; }
  virtual void setBounds(const Rect& bounds);
  Point center() const { return frame_.center(); }
  void setCenter(Point c);
  Transform transform;

  // Coordinates between views of any trees (windows at their frames).
  Point convertPointTo(Point p, const View* to) const;
  Point convertPointFrom(Point p, const View* from) const;
  Rect convertRectTo(const Rect& r, const View* to) const;
  Rect convertRectFrom(const Rect& r, const View* from) const;

  // --- look
  std::optional<Color> backgroundColor;
  // How opaque the view is: its layer's opacity under the view's own name.
  // Written from the main queue only (checked in a debug build).
  class Alpha {
   public:
    explicit Alpha(const std::shared_ptr<Layer>& layer) : layer_(layer) {}
    Alpha(const Alpha&) = delete;
    Alpha& operator=(const Alpha& other) { return *this = other.get(); }
    Alpha& operator=(double value) {
      assertMainThread("View::alpha");
      layer_->opacity = value;
      return *this;
    }
    operator double() const { return layer_->opacity; }
    double get() const { return layer_->opacity; }

   private:
    // The view's own member, made before any read or write of the alpha.
    const std::shared_ptr<Layer>& layer_;
  };
  Alpha alpha{layer_};
  MainQueueField<bool> hidden{"View::hidden", false};
  bool userInteractionEnabled = true;
  bool opaque = true;
  int64_t tag = 0;
  ContentMode contentMode = ContentMode::ScaleToFill;
  std::optional<Color> tintColor;
  bool clipsToBounds() const { return layer_->masksToBounds; }
  void setClipsToBounds(bool clips) {
    assertMainThread("View::setClipsToBounds");
    layer_->masksToBounds = clips;
  }
  const std::shared_ptr<Layer>& layer() const { return layer_; }

  std::string accessibilityIdentifier;
  std::string accessibilityLabel;
  std::string accessibilityValue;

  // --- hierarchy
  std::shared_ptr<View> superview() const { return superview_.lock(); }
  const std::vector<std::shared_ptr<View>>& subviews() const { return subviews_; }
  // Adding a view that is this view or one of its ancestors does nothing.
  void addSubview(const std::shared_ptr<View>& view);
  void insertSubview(const std::shared_ptr<View>& view, size_t index);
  // A sibling that is not a subview of this view: the view goes on top.
  void insertSubviewBelow(const std::shared_ptr<View>& view, const std::shared_ptr<View>& sibling);
  void insertSubviewAbove(const std::shared_ptr<View>& view, const std::shared_ptr<View>& sibling);
  void bringSubviewToFront(const std::shared_ptr<View>& view);
  void sendSubviewToBack(const std::shared_ptr<View>& view);
  void exchangeSubviews(size_t a, size_t b);
  void removeFromSuperview();
  void removeAllSubviews();
  bool isDescendantOf(const View* ancestor) const;
  // This view when its tag matches, else the first match depth-first.
  std::shared_ptr<View> viewWithTag(int64_t tag);
  // Views viewWithTag() has looked at on this thread so far, so tests can
  // hold a page's build to a number of steps.
  static uint64_t viewsSearchedByTag();
  std::shared_ptr<Window> window() const;
  static std::shared_ptr<View> nearestCommonAncestor(const std::shared_ptr<View>& a, const std::shared_ptr<View>& b);

  // Hooks around hierarchy changes; newSuperview/newWindow may be null.
  virtual void willMoveToSuperview(View* newSuperview) {}
  virtual void didMoveToSuperview() {}
  virtual void willMoveToWindow(Window* newWindow) {}
  virtual void didMoveToWindow() {}
  virtual void didAddSubview(View* subview) {}
  virtual void willRemoveSubview(View* subview) {}
  // The page this view is on is being popped or dismissed (not merely
  // covered); told to every view of the page's tree.
  virtual void pageWillGoAway() {}

  // --- responder chain and controllers
  std::shared_ptr<Responder> nextResponder() const override;
  // A text input's keyboard views answer to that input instead of their superview.
  void setInputOwner(std::weak_ptr<Responder> owner) { inputOwner_ = std::move(owner); }
  // The controller whose root view this is.
  std::shared_ptr<ViewController> owningViewController() const { return viewController_.lock(); }
  // The owning controller of this view or of the first superview that has one.
  std::shared_ptr<ViewController> nearestViewController() const;
  // Resigns the first responder when it is this view or inside it.
  bool endEditing(bool force = true);

  // --- touches
  // A view fainter than this (or inside one) is passed over by hit testing.
  static constexpr double kMinimumTouchAlpha = 0.01;
  // Point in this view's coordinates; the deepest view taking touches there.
  virtual std::shared_ptr<View> hitTest(Point p);
  virtual bool pointInside(Point p) const { return bounds_.contains(p); }
  // Controls answer false while disabled; such views are skipped by hit testing.
  virtual bool acceptsTouches() const { return true; }
  void addGestureRecognizer(const std::shared_ptr<GestureRecognizer>& recognizer);
  void removeGestureRecognizer(const std::shared_ptr<GestureRecognizer>& recognizer);
  const std::vector<std::shared_ptr<GestureRecognizer>>& gestureRecognizers() const { return recognizers_; }

  // --- constraints
  void addConstraint(const std::shared_ptr<LayoutConstraint>& constraint);
  void removeConstraint(const std::shared_ptr<LayoutConstraint>& constraint);
  void removeConstraints(const std::vector<std::shared_ptr<LayoutConstraint>>& constraints);
  const std::vector<std::shared_ptr<LayoutConstraint>>& constraints() const { return constraints_; }
  bool translatesAutoresizingMaskIntoConstraints = true;
  // Helpers that build and activate constraints with this view as first item.
  std::shared_ptr<LayoutConstraint> pin(LayoutAttribute attribute, const std::shared_ptr<View>& to,
                                        LayoutAttribute toAttribute, double constant = 0,
                                        LayoutRelation relation = LayoutRelation::Equal);
  // Top, left, bottom and right of this view at the insets inside `to`.
  std::vector<std::shared_ptr<LayoutConstraint>> pinEdges(const std::shared_ptr<View>& to, EdgeInsets insets = {});
  std::shared_ptr<LayoutConstraint> setDimension(LayoutAttribute dimension, double constant,
                                                 LayoutRelation relation = LayoutRelation::Equal);

  // --- layout and display
  void setNeedsLayout();
  bool needsLayout() const { return needsLayout_; }
  void layoutIfNeeded();
  // The layout pass the main loop runs: lays out what is marked in the
  // windows; does nothing when nothing is marked.
  static void layoutPendingViews();
  // Forgets every mark (a new process start).
  static void discardPendingLayout();
  virtual void layoutSubviews();
  virtual std::optional<Size> intrinsicContentSize() const { return std::nullopt; }
  virtual Size sizeThatFits(Size size) const;
  void sizeToFit();
  void setNeedsDisplay();
  virtual void drawRect(DrawingContext& context, const Rect& rect) {}
  // What the last drawRect() recorded; empty before any drawing.
  const DrawingContext& lastDrawing() const { return drawing_; }

  // Where what the view draws itself behind its content, beside its
  // background colour, hides everything behind it, in its own coordinates
  // (a bar's own background, which may reach beyond its bounds); none when
  // it draws nothing opaque.
  virtual std::optional<Rect> opaqueBackgroundRect() const { return std::nullopt; }
  // What the view shows, in the screen dump's words ("" for nothing).
  virtual std::string describeContent() const { return {}; }
  // The texts a person would read on this view (driver's find by text).
  virtual std::vector<std::string> visibleTexts() const { return {}; }
  // Where a finger goes, in this view's coordinates, to work the part of the
  // view that shows `text` and answers on its own (a segment, a link inside
  // a text); nothing when the view answers as a whole.
  virtual std::optional<Point> pointOfText(const std::string& text) const { return std::nullopt; }

 protected:
  // Applies the constraints that place `child` (a subview of this view).
  // Returns whether its frame changed.
  bool applyConstraints(View& child, bool reportConflicts);

 private:
  friend class ViewController;
  friend class LayoutConstraint;
  void notifyWindowChange(Window* oldWindow, Window* newWindow);
  Window* rootWindow() const;
  void detachFromSuperview();
  void layoutTree(int depth);
  void markForLayoutPass();

  Rect frame_;
  Rect bounds_;
  std::shared_ptr<Layer> layer_;
  std::weak_ptr<View> superview_;
  std::vector<std::shared_ptr<View>> subviews_;
  std::vector<std::shared_ptr<GestureRecognizer>> recognizers_;
  std::vector<std::shared_ptr<LayoutConstraint>> constraints_;
  std::weak_ptr<ViewController> viewController_;
  std::weak_ptr<Responder> inputOwner_;
  bool needsLayout_ = true;
  bool needsDisplay_ = true;
  bool inLayoutQueue_ = false;
  DrawingContext drawing_;
};

}  // namespace qf::uikit
