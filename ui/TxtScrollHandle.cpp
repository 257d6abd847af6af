/*
 * Moves a scroll view's content up by topOff_ and back down, changing the content height to match.
 * Growing comes before the move up and shrinking after the move down, so the content covers the
 * raised offset throughout. The distance has to be set beforehand: while it is zero or less, both
 * methods do nothing.
 */
#include "ui/TxtScrollHandle.h"

#include "platform/ui/Keyboard.h"
#include "platform/ui/ViewAnimation.h"

namespace qf::ui {

TxtScrollHandle::TxtScrollHandle(const std::shared_ptr<uikit::ScrollView>& scroll) : scroll_(scroll) {
  // The keyboard is watched, though the page raises the content itself.
  auto& center = platform::NotificationCenter::defaultCenter();
  // The tokens are kept so the destructor can end both observations.
  willShow_ = center.addObserver(uikit::Keyboard::kWillShow, nullptr, [](const platform::Notification&) {});
  willHide_ = center.addObserver(uikit::Keyboard::kWillHide, nullptr, [](const platform::Notification&) {});
}

TxtScrollHandle::~TxtScrollHandle() {
  auto& center = platform::NotificationCenter::defaultCenter();
  center.removeObserver(willShow_);
  center.removeObserver(willHide_);
}

void TxtScrollHandle::contentMore(bool more) {
  auto s = scroll();
  if (!s || !(topOff_ > 0)) return;
  uikit::Size size = s->contentSize();
  size.height += more ? topOff_ : -topOff_;
  s->setContentSize(size);
}

void TxtScrollHandle::upScroll(bool up) {
  auto s = scroll();
  if (!s || !(topOff_ > 0)) return;
  // With a distance of 100, a content height of 800 becomes 900 before the offset moves.
  if (up) contentMore(true);
  std::weak_ptr<uikit::ScrollView> weak = s;
  double delta = up ? topOff_ : -topOff_;
  // Copied, as the completion may run after this handle is gone.
  double off = topOff_;
  uikit::ViewAnimation::animate(
      kDuration,
      [weak, delta] {
        if (auto sv = weak.lock()) {
          uikit::Point o = sv->contentOffset();
          sv->setContentOffset({o.x, o.y + delta});
        }
      },
      [weak, up, off](bool) {
        auto sv = weak.lock();
        // Only the way down shrinks here, once the animation is over; doing it earlier would cut
        // off content still in view.
        if (up || !sv) return;
        uikit::Size size = sv->contentSize();
        size.height -= off;
        sv->setContentSize(size);
      });
}

}  // namespace qf::ui
