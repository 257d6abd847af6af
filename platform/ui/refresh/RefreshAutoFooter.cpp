/*
 * Keeps a control just past the end of a scroll view's content and turns scrolling into load
 * requests. Offset changes and drag ends call beginRefreshing(), which comes back through
 * setState() to run the callback. insetAdded_ holds what this control has added to the bottom
 * inset, so hiding, resizing and detaching take back that amount.
 */
#include "platform/ui/refresh/RefreshAutoFooter.h"

namespace qf::uikit {

RefreshAutoFooter::RefreshAutoFooter() { setFrame({0, 0, 0, kHeight}); }

void RefreshAutoFooter::didAttach(ScrollView& scroll) {
  if (!hidden && insetAdded_ == 0) {
    insetAdded_ = frame().height();
    scroll.contentInset.bottom += insetAdded_;
  }
  place(scroll);
}

void RefreshAutoFooter::place(ScrollView& scroll) {
  Rect f = frame();
  setFrame({f.x(), scroll.contentSize().height, scroll.bounds().width(), f.height()});
}

void RefreshAutoFooter::setFooterHeight(double height) {
  Rect f = frame();
  setFrame({f.x(), f.y(), f.width(), height});
  auto scroll = scrollView();
  if (scroll && insetAdded_ != 0) {
    // Only the difference is applied: going from 44 to 60 adds 16 and leaves the rest of the inset
    // alone.
    scroll->contentInset.bottom += height - insetAdded_;
    insetAdded_ = height;
  }
}

void RefreshAutoFooter::setFooterHidden(bool hide) {
  if (hide == hidden) return;
  hidden = hide;
  auto scroll = scrollView();
  if (hide) {
    setState(RefreshState::Idle);
    if (scroll) scroll->contentInset.bottom -= insetAdded_;
    insetAdded_ = 0;
  } else if (scroll) {
    insetAdded_ = frame().height();
    scroll->contentInset.bottom += insetAdded_;
    place(*scroll);
  }
}

bool RefreshAutoFooter::fullyInView(const ScrollView& scroll) const {
  double visibleBottom = scroll.contentOffset().y + scroll.bounds().height();
  return visibleBottom >= frame().maxY();
}

// A list shorter than its view always shows the footer: it loads only when
// pushed up by a drag, never because the header is being pulled.
static bool shortContent(const ScrollView& scroll) {
  return scroll.contentInset.top + scroll.contentSize().height <= scroll.bounds().height();
}

void RefreshAutoFooter::scrollViewContentOffsetDidChange(ScrollView& scroll) {
  // Any state but Idle stops here, so further scrolling does not start a second load while one is
  // running.
  if (hidden || state() != RefreshState::Idle || !isAutomaticallyRefresh() || shortContent(scroll)) return;
  if (fullyInView(scroll)) beginRefreshing();
}

void RefreshAutoFooter::scrollViewContentSizeDidChange(ScrollView& scroll) { place(scroll); }

void RefreshAutoFooter::scrollViewDragDidEnd(ScrollView& scroll) {
  if (hidden || state() != RefreshState::Idle) return;
  // At rest a short list sits at minus its top inset: with 64, an offset of -50 counts as pushed
  // up, -80 as pulling the header.
  bool pushedUp = shortContent(scroll) ? scroll.contentOffset().y > -scroll.contentInset.top : fullyInView(scroll);
  if (pushedUp) beginRefreshing();
}

void RefreshAutoFooter::setState(RefreshState state) {
  RefreshState old = this->state();
  if (state == old) return;
  // Stored before the callback runs, so a callback that ends the refresh at once has the last
  // word.
  RefreshComponent::setState(state);
  if (state == RefreshState::Refreshing) executeRefreshingCallback();
}

void RefreshAutoFooter::didDetach(ScrollView& scrollView) {
  scrollView.contentInset.bottom -= insetAdded_;
  insetAdded_ = 0;
}

}  // namespace qf::uikit
