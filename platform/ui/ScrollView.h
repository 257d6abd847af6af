#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "platform/ui/PinchGestureRecognizer.h"
#include "platform/ui/View.h"

namespace qf::uikit {

// A view whose bounds origin is the content offset. Drags that reach it
// (from itself or from subviews that do not take them) move the content;
// when a drag ends the offset settles inside the content (on a page
// boundary with paging). An animated setContentOffset takes the end value at
// once and reports the end of the animation after kScrollAnimationDuration.
class ScrollView : public View {
 public:
  static constexpr double kScrollAnimationDuration = 0.3;
  // How far a finger moves before a touch becomes a drag.
  static constexpr double kDragSlop = 10;

  class Delegate {
   public:
    virtual ~Delegate() = default;
    virtual void scrollViewDidScroll(ScrollView&) {}
    virtual void scrollViewWillBeginDragging(ScrollView&) {}
    virtual void scrollViewDidEndDragging(ScrollView&, bool willDecelerate) {}
    virtual void scrollViewWillBeginDecelerating(ScrollView&) {}
    virtual void scrollViewDidEndDecelerating(ScrollView&) {}
    virtual void scrollViewDidEndScrollingAnimation(ScrollView&) {}
    // The view that zooming scales; none means the content does not zoom.
    virtual std::shared_ptr<View> viewForZoomingInScrollView(ScrollView&) { return nullptr; }
    virtual void scrollViewDidZoom(ScrollView&) {}
  };

  // Watchers beside the delegate (held weakly), told of every offset and
  // content-size change and of the end of a drag, before the content settles.
  class Observer {
   public:
    virtual ~Observer() = default;
    virtual void scrollViewContentOffsetDidChange(ScrollView&) {}
    virtual void scrollViewContentSizeDidChange(ScrollView&) {}
    virtual void scrollViewDragDidEnd(ScrollView&) {}
  };

  explicit ScrollView(Rect frame = {});
  std::string className() const override { return "ScrollView"; }

  void addObserver(const std::shared_ptr<Observer>& observer);
  void removeObserver(const Observer* observer);

  Size contentSize() const { return contentSize_; }
  void setContentSize(Size s);
  Point contentOffset() const { return bounds().origin; }
  void setContentOffset(Point offset, bool animated = false);
  EdgeInsets contentInset;
  bool pagingEnabled = false;
  bool scrollEnabled = true;
  bool bounces = true;
  bool alwaysBounceVertical = false;
  bool alwaysBounceHorizontal = false;
  bool showsHorizontalScrollIndicator = true;
  bool showsVerticalScrollIndicator = true;
  bool scrollsToTop = true;
  // NO keeps a drag with the view inside the content that it began on.
  bool canCancelContentTouches = true;
  // The axes a drag moves the content along.
  bool movesHorizontally() const;
  bool movesVertically() const;
  // The window hands the scroll view a touch its content had: the content's
  // cancellation that reaches it on the way must not end its own drag.
  void takeOverTouch(const Touch& start, const Touch& now, const std::function<void()>& cancelContent);
  bool isDragging() const { return dragging_; }
  bool isDecelerating() const { return false; }

  // The offset range the content allows (with the insets).
  Point minimumOffset() const;
  Point maximumOffset() const;
  void scrollRectToVisible(const Rect& rect, bool animated);

  // Zoom: the delegate's zooming view is scaled by the zoom scale, kept
  // between the minimum and the maximum, and the content size with it. A
  // range wider than one scale adds a pinch recogniser that zooms.
  double minimumZoomScale() const { return minZoom_; }
  double maximumZoomScale() const { return maxZoom_; }
  void setMinimumZoomScale(double scale);
  void setMaximumZoomScale(double scale);
  double zoomScale() const { return zoom_; }
  // Does nothing when the delegate names no zooming view.
  void setZoomScale(double scale, bool animated = false);
  std::shared_ptr<View> viewForZooming();
  std::shared_ptr<PinchGestureRecognizer> pinchGestureRecognizer() const { return pinch_; }

  void setScrollDelegate(std::weak_ptr<Delegate> d) { scrollDelegate_ = std::move(d); }
  std::shared_ptr<Delegate> scrollDelegate() const { return scrollDelegate_.lock(); }

  void touchesBegan(const std::vector<Touch>& touches) override;
  void touchesMoved(const std::vector<Touch>& touches) override;
  void touchesEnded(const std::vector<Touch>& touches) override;
  void touchesCancelled(const std::vector<Touch>& touches) override;

 protected:
  // After every change of the offset (before the delegate hears of it).
  virtual void contentOffsetChanged() {}
  // Whether the last touch sequence moved the content.
  bool draggedInLastTouch() const { return moved_; }

 private:
  void applyOffset(Point p);
  void endDrag();
  Point settled(Point p) const;
  template <class F>
  void notifyObservers(F&& f);
  void zoomRangeChanged();
  Size contentSize_;
  double minZoom_ = 1;
  double maxZoom_ = 1;
  double zoom_ = 1;
  double pinchStartZoom_ = 1;
  std::shared_ptr<PinchGestureRecognizer> pinch_;
  std::weak_ptr<Delegate> scrollDelegate_;
  std::vector<std::weak_ptr<Observer>> observers_;
  bool dragging_ = false;
  bool moved_ = false;
  bool ignoreCancel_ = false;
  Point touchStart_;
  Point offsetStart_;
};

}  // namespace qf::uikit
