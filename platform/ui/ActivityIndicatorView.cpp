/*
 * Keeps a spinner's animating flag and its visibility in step. It begins hidden, and clearing
 * hidesWhenStopped later does not reveal it; startAnimating does.
 */
#include "platform/ui/ActivityIndicatorView.h"

namespace qf::uikit {

ActivityIndicatorView::ActivityIndicatorView(Style style) : style_(style) {
  // Dereferenced unchecked because intrinsicContentSize returns a size for whatever style is set.
  auto size = *intrinsicContentSize();
  setFrame({{0, 0}, size});
  hidden = true;
}

void ActivityIndicatorView::startAnimating() {
  animating_ = true;
  hidden = false;
}

void ActivityIndicatorView::stopAnimating() {
  animating_ = false;
  if (hidesWhenStopped) hidden = true;
}

std::optional<Size> ActivityIndicatorView::intrinsicContentSize() const {
  double side = style_ == Style::WhiteLarge ? 37 : 20;
  return Size{side, side};
}

std::string ActivityIndicatorView::describeContent() const { return animating_ ? "animating" : "stopped"; }

}  // namespace qf::uikit
