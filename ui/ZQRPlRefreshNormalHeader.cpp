/*
 * Drives a pull-to-refresh header in which an arrow and a circle take turns at the same spot. Each
 * state change goes to the base class first and then decides which of the two is visible and how
 * the arrow is turned. The arrow is made on first use and kept by the header, while the circle is
 * held weakly and lives through the view tree.
 */
#include "ui/ZQRPlRefreshNormalHeader.h"

#include <numbers>

#include "network/Functions.h"
#include "platform/ui/Image.h"
#include "platform/ui/Screen.h"
#include "platform/ui/ViewAnimation.h"
#include "ui/ZQRRefreshCircle.h"

namespace qf::ui {

using uikit::RefreshState;

std::shared_ptr<uikit::ImageView> ZQRPlRefreshNormalHeader::arrowView() {
  if (!arrow_) {
    arrow_ = std::make_shared<uikit::ImageView>(uikit::Rect{}, uikit::Image::named("refresh1"));
    addSubview(arrow_);
  }
  return arrow_;
}

// The base class prepares first, so the titles, font and colours set here are the ones that stay.
// The circle starts hidden, and its position here is provisional because placeSubviews centres it
// on the arrow.
void ZQRPlRefreshNormalHeader::prepare() {
  RefreshNormalHeader::prepare();
  setActivityIndicatorViewStyle(uikit::ActivityIndicatorStyle::Gray);
  auto circle = std::make_shared<uikit::ImageView>(
      uikit::Rect{uikit::Screen::width() * 0.5 - 60, frame().height() * 0.5 - 11, 22, 22}, uikit::Image::named("refresh3"));
  circle->hidden = true;
  addSubview(circle);
  imageCricle_ = circle;
  arrowView()->hidden = false;
  setTitle("  下拉刷新", RefreshState::Idle);
  setTitle("  松开刷新", RefreshState::Pulling);
  setTitle("    刷新中...", RefreshState::Refreshing);
  stateLabel()->font = uikit::Font::system(12);
  stateLabel()->textColor = uikit::Color::rgb(153, 153, 153);
}

void ZQRPlRefreshNormalHeader::placeSubviews() {
  lastUpdatedTimeLabel()->hidden = true;
  RefreshNormalHeader::placeSubviews();
  auto arrow = arrowView();
  // With the title showing, the arrow moves 36 left of the middle: at a width of 320 its centre is
  // 160 - 36 = 124.
  double cx = stateLabel()->hidden ? bounds().width() * 0.5 : bounds().width() * 0.5 - 36;
  uikit::Point centre{cx, bounds().height() * 0.5};
  // An arrow with constraints of its own keeps the place they give it.
  if (arrow->constraints().empty()) {
    uikit::Size s = arrow->image() ? arrow->image()->size() : uikit::Size{};
    arrow->setFrame({centre.x - s.width / 2, centre.y - s.height / 2, s.width, s.height});
  }
  if (auto circle = imageCricle()) circle->setCenter(arrow->center());
}

void ZQRPlRefreshNormalHeader::setState(RefreshState state) {
  // Read before the base class call, which changes the state; the branches below need to know what
  // the header is leaving.
  RefreshState old = this->state();
  if (state == old) return;
  RefreshNormalHeader::setState(state);
  auto arrow = arrowView();
  std::weak_ptr<ZQRPlRefreshNormalHeader> weak = std::static_pointer_cast<ZQRPlRefreshNormalHeader>(sharedView());
  if (state == RefreshState::Refreshing) {
    begainCricle();
    arrow->hidden = true;
  } else if (state == RefreshState::Pulling) {
    endCricle();
    arrow->hidden = false;
    // A half turn is equally short both ways. Stopping 0.000001 radians before it leaves one way
    // shorter.
    uikit::ViewAnimation::animate(0.25, [arrow] { arrow->transform = uikit::Transform::rotate(-std::numbers::pi + 0.000001); });
  } else if (state == RefreshState::Idle && old == RefreshState::Refreshing) {
    arrow->transform = uikit::Transform::identity();
    // The arrow is still hidden here, so its turn is undone unseen. The swap back to the arrow
    // waits for the completion, which checks the state again because a new pull may have begun,
    // and holds the header weakly because it may be gone.
    uikit::ViewAnimation::animate(0.4, [] {}, [weak](bool) {
      auto self = weak.lock();
      if (!self || self->state() != RefreshState::Idle) return;
      self->endCricle();
      self->arrowView()->hidden = false;
    });
  } else if (state == RefreshState::Idle) {
    endCricle();
    arrow->hidden = false;
    uikit::ViewAnimation::animate(0.25, [arrow] { arrow->transform = uikit::Transform::identity(); });
  }
}

void ZQRPlRefreshNormalHeader::begainCricle() { startRefreshCircle(imageCricle()); }

void ZQRPlRefreshNormalHeader::endCricle() { stopRefreshCircle(imageCricle()); }

void ZQRPlRefreshNormalHeader::handleWhite() {
  auto white = uikit::Color::white();
  if (auto circle = imageCricle()) circle->setImage(network::Functions::imageWithImage(circle->image(), white));
  auto arrow = arrowView();
  arrow->setImage(network::Functions::imageWithImage(arrow->image(), white));
  stateLabel()->textColor = white;
}

}  // namespace qf::ui
