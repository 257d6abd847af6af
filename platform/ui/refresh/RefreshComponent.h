#pragma once

#include <functional>
#include <memory>

#include "platform/ui/ScrollView.h"
#include "platform/ui/View.h"

namespace qf::uikit {

enum class RefreshState { Idle = 1, Pulling = 2, Refreshing = 3, WillRefresh = 4, NoMoreData = 5 };

// The part of a pull-to-refresh control every header and footer shares: it
// attaches to the scroll view it is added to, watches its offset, content
// size and drags, keeps the state and runs the refresh callback. Subclasses
// extend prepare(), placeSubviews(), setState() and setPullingPercent(),
// calling the base first.
class RefreshComponent : public View, public ScrollView::Observer {
 public:
  using Callback = std::function<void()>;

  // The usual way to make one: the control, prepared, with its callback.
  template <class T>
  static std::shared_ptr<T> withRefreshingBlock(Callback callback) {
    auto control = std::make_shared<T>();
    control->setRefreshingBlock(std::move(callback));
    control->ensurePrepared();
    return control;
  }

  RefreshComponent();
  std::string className() const override { return "RefreshComponent"; }

  void setRefreshingBlock(Callback callback) { refreshingBlock_ = std::move(callback); }
  RefreshState state() const { return state_; }
  virtual void setState(RefreshState state) { state_ = state; }
  double pullingPercent() const { return pullingPercent_; }
  virtual void setPullingPercent(double percent) { pullingPercent_ = percent; }
  bool isRefreshing() const { return state_ == RefreshState::Refreshing || state_ == RefreshState::WillRefresh; }

  // Starts at once when on screen, else as soon as the control reaches a window.
  void beginRefreshing();
  void endRefreshing();

  // Runs prepare() once; the factory and attaching call it.
  void ensurePrepared();
  std::shared_ptr<ScrollView> scrollView() const { return scrollView_.lock(); }
  // The scroll view's insets before this control changed them.
  EdgeInsets originalInset() const { return originalInset_; }

  void layoutSubviews() override;
  void didMoveToSuperview() override;
  void didMoveToWindow() override;

 protected:
  virtual void prepare() {}
  virtual void placeSubviews() {}
  // Called once attached to a scroll view (sizes and places the control).
  virtual void didAttach(ScrollView& scrollView) {}
  // Called when taken off its scroll view: gives back what it changed there.
  virtual void didDetach(ScrollView& scrollView) {}
  void executeRefreshingCallback();
  void recordOriginalInset(const ScrollView& scrollView) { originalInset_ = scrollView.contentInset; }

 private:
  std::weak_ptr<ScrollView> scrollView_;
  Callback refreshingBlock_;
  RefreshState state_ = RefreshState::Idle;
  double pullingPercent_ = 0;
  bool prepared_ = false;
  EdgeInsets originalInset_;
};

}  // namespace qf::uikit
