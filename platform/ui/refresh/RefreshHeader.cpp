/*
 * Sits above a scroll view's content and follows the drag: pulling far enough moves Idle to
 * Pulling, and letting go then begins the refresh. While refreshing, the top inset grows by the
 * control's height to keep it in view, and insetDelta_ remembers that amount until the refresh
 * ends or the control is detached.
 */
#include "platform/ui/refresh/RefreshHeader.h"

namespace qf::uikit {

RefreshHeader::RefreshHeader() : stateLabel_(std::make_shared<Label>()), lastUpdatedTimeLabel_(std::make_shared<Label>()) {
  setFrame({0, -kHeight, 0, kHeight});
  for (auto& label : {stateLabel_, lastUpdatedTimeLabel_}) {
    label->font = Font::bold(14);
    label->textColor = Color::rgb(90, 90, 90);
    label->textAlignment = TextAlignment::Center;
    label->backgroundColor = Color::clear();
  }
  lastUpdatedTimeLabel_->font = Font::system(12);
  titles_ = {{RefreshState::Idle, "下拉可以刷新"}, {RefreshState::Pulling, "松开立即刷新"}, {RefreshState::Refreshing, "正在刷新数据中..."}};
  stateLabel_->setText(titles_[RefreshState::Idle]);
}

void RefreshHeader::didAttach(ScrollView& scrollView) {
  addSubview(stateLabel_);
  addSubview(lastUpdatedTimeLabel_);
  Rect f = frame();
  setFrame({f.x(), -f.height(), f.width(), f.height()});
}

void RefreshHeader::setTitle(const std::string& title, RefreshState state) {
  titles_[state] = title;
  if (state == this->state()) stateLabel_->setText(title);
}

std::string RefreshHeader::titleForState(RefreshState state) const {
  auto it = titles_.find(state);
  return it == titles_.end() ? std::string() : it->second;
}

void RefreshHeader::placeSubviews() {
  Rect b = bounds();
  if (lastUpdatedTimeLabel_->hidden) {
    stateLabel_->setFrame(b);
  } else {
    double half = b.height() / 2;
    stateLabel_->setFrame({0, 0, b.width(), half});
    lastUpdatedTimeLabel_->setFrame({0, half, b.width(), b.height() - half});
  }
}

void RefreshHeader::setState(RefreshState state) {
  RefreshState old = this->state();
  if (state == old) return;
  RefreshComponent::setState(state);
  // A state without a title, such as WillRefresh by default, leaves the previous text showing.
  if (auto it = titles_.find(state); it != titles_.end()) stateLabel_->setText(it->second);
  auto scroll = scrollView();
  if (state == RefreshState::Refreshing) {
    if (scroll) {
      insetDelta_ = frame().height();
      // With a top inset of 64 and a height of 60 the inset becomes 124 and the offset -124. The
      // state is already Refreshing, so the offset handler ignores this move.
      scroll->contentInset.top += insetDelta_;
      Point o = scroll->contentOffset();
      scroll->setContentOffset({o.x, -scroll->contentInset.top});
    }
    executeRefreshingCallback();
  } else if (state == RefreshState::Idle && old == RefreshState::Refreshing) {
    if (scroll) {
      scroll->contentInset.top -= insetDelta_;
      insetDelta_ = 0;
      Point o = scroll->contentOffset();
      // Closes the gap left by the smaller inset, unless a finger still holds the list.
      if (!scroll->isDragging() && o.y < scroll->minimumOffset().y) scroll->setContentOffset({o.x, scroll->minimumOffset().y});
    }
    setPullingPercent(0);
  }
}

void RefreshHeader::scrollViewContentOffsetDidChange(ScrollView& scroll) {
  if (isRefreshing() || hidden) return;
  // Taken again on each change, since the insets may have changed after attaching; while
  // refreshing, the return above keeps the added height out of it.
  recordOriginalInset(scroll);
  double offsetY = scroll.contentOffset().y;
  double happen = -originalInset().top;
  if (offsetY > happen) return;
  double height = frame().height();
  // With a top inset of 64 and a height of 60 this is -124: an offset of -94 gives 0.5, and
  // Pulling needs an offset below -124.
  double toPulling = happen - height;
  double percent = height > 0 ? (happen - offsetY) / height : 0;
  if (scroll.isDragging()) {
    setPullingPercent(percent);
    if (state() == RefreshState::Idle && offsetY < toPulling) {
      setState(RefreshState::Pulling);
    } else if (state() == RefreshState::Pulling && offsetY >= toPulling) {
      setState(RefreshState::Idle);
    }
  } else if (percent < 1) {
    setPullingPercent(percent);
  }
}

void RefreshHeader::scrollViewDragDidEnd(ScrollView&) {
  if (state() == RefreshState::Pulling) beginRefreshing();
}

void RefreshHeader::didDetach(ScrollView& scrollView) {
  // Zero unless the control leaves in mid-refresh, so otherwise the inset stays as it is.
  scrollView.contentInset.top -= insetDelta_;
  insetDelta_ = 0;
}

}  // namespace qf::uikit
