/*
 * Ties a refresh control to the scroll view it is added to: arriving there registers it as an
 * observer and leads to didAttach(), leaving unregisters it and leads to didDetach(). A refresh
 * requested without a window waits as WillRefresh until didMoveToWindow() starts it.
 */
#include "platform/ui/refresh/RefreshComponent.h"

namespace qf::uikit {

RefreshComponent::RefreshComponent() {
  backgroundColor = Color::clear();
}

void RefreshComponent::ensurePrepared() {
  if (prepared_) return;
  prepared_ = true;
  prepare();
}

void RefreshComponent::layoutSubviews() {
  View::layoutSubviews();
  placeSubviews();
}

void RefreshComponent::didMoveToSuperview() {
  // Shares ownership with the view while pointing at its Observer base.
  auto self = std::shared_ptr<ScrollView::Observer>(sharedView(), static_cast<ScrollView::Observer*>(this));
  if (auto old = scrollView_.lock()) {
    old->removeObserver(this);
    didDetach(*old);
  }
  scrollView_.reset();
  auto scroll = std::dynamic_pointer_cast<ScrollView>(superview());
  if (!scroll) return;
  ensurePrepared();
  scrollView_ = scroll;
  // Must come before didAttach(), where a subclass may add its own inset.
  recordOriginalInset(*scroll);
  scroll->alwaysBounceVertical = true;
  scroll->addObserver(self);
  Rect f = frame();
  setFrame({-scroll->contentInset.left, f.y(), scroll->bounds().width(), f.height()});
  didAttach(*scroll);
}

void RefreshComponent::didMoveToWindow() {
  if (state_ == RefreshState::WillRefresh && window()) setState(RefreshState::Refreshing);
}

void RefreshComponent::beginRefreshing() {
  if (window() && scrollView()) {
    setState(RefreshState::Refreshing);
  } else if (state_ != RefreshState::Refreshing) {
    setState(RefreshState::WillRefresh);
  }
}

void RefreshComponent::endRefreshing() { setState(RefreshState::Idle); }

void RefreshComponent::executeRefreshingCallback() {
  // The callback may drop the page that holds this control.
  auto keep = sharedView();
  if (refreshingBlock_) {
    // A copy runs, so a callback that replaces refreshingBlock_ does not destroy the function
    // being executed.
    auto callback = refreshingBlock_;
    callback();
  }
}

}  // namespace qf::uikit
