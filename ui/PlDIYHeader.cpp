/*
 * Lays out a slogan, a status line and an arrow in a pull-down header and keeps them in step with
 * the drag and the refresh state. prepare() creates the views once and hands them to the view
 * tree; placeSubviews() gives slogan and arrow their resting frames. From then on
 * setPullingPercent() moves the slogan with the drag, while setState() changes the text and picks
 * between the flipping arrow and the turning circle.
 */
#include "ui/PlDIYHeader.h"

#include <numbers>

#include "platform/ui/Image.h"
#include "platform/ui/Screen.h"
#include "platform/ui/ViewAnimation.h"
#include "ui/ZQRRefreshCircle.h"

namespace qf::ui {

using uikit::RefreshState;

void PlDIYHeader::prepare() {
  RefreshHeader::prepare();
  uikit::Rect f = frame();
  setFrame({f.x(), f.y(), f.width(), kHeight});
  logoOriginalHeight = 27;
  // The component's own labels give way to the status line.
  stateLabel()->hidden = true;
  lastUpdatedTimeLabel()->hidden = true;
  auto logo = std::make_shared<ZQRTopImageView>(uikit::Rect{}, uikit::Image::named("彩色slogan"));
  logo->contentMode = uikit::ContentMode::ScaleAspectFit;
  logo->setOtherImageName("灰色slogan");
  addSubview(logo);
  double width = uikit::Screen::width();
  // The label takes the bottom 44 points of the header, so it relies on the height set above.
  auto status = std::make_shared<uikit::Label>(uikit::Rect{7, frame().height() - 44, width, 44});
  status->backgroundColor = uikit::Color::clear();
  status->textAlignment = uikit::TextAlignment::Center;
  status->font = uikit::Font::system(12);
  status->textColor = uikit::Color::rgb(153, 153, 153);
  status->setText("下拉刷新");
  addSubview(status);
  auto arrow = std::make_shared<uikit::ImageView>(uikit::Rect{}, uikit::Image::named("refresh1"));
  // As a child of the status label, the arrow has its frames in the label's coordinates, not the
  // header's.
  status->addSubview(arrow);
  logo_ = logo;
  statusText_ = status;
  logoText_ = arrow;
}

void PlDIYHeader::placeSubviews() {
  RefreshHeader::placeSubviews();
  double width = uikit::Screen::width();
  // Centred and just above the header's top edge: on a screen 375 wide, x is (375 - 111) / 2 = 132
  // and y is -27.
  if (auto l = logo()) l->setFrame({(width - 111) / 2, -logoOriginalHeight, 111, logoOriginalHeight});
  if (auto a = logoText()) a->setFrame({width * 0.5 - 55, 8, 28, 28});
}

void PlDIYHeader::setPullingPercent(double p) {
  RefreshHeader::setPullingPercent(p);
  auto l = logo();
  if (!l) return;
  if (p > 2) {
    uikit::Rect f = l->frame();
    // The slogan's top climbs half a header height for each further unit of pull: p = 3 gives (3 -
    // 1) * -0.5, one full header height above the top edge.
    l->setFrame({f.x(), (p - 1) * frame().height() * -0.5, f.width(), f.height()});
  }
  if (p > 1.2) l->setPercent(p - 1.2);
}

void PlDIYHeader::setState(RefreshState state) {
  // Compared before the base call; a repeated state would otherwise start the arrow's animation
  // again.
  if (state == this->state()) return;
  RefreshHeader::setState(state);
  auto status = statusText();
  if (!status) return;
  if (state == RefreshState::Refreshing) {
    status->setText("刷新中...");
    begainCricle();
  } else if (state == RefreshState::Pulling) {
    status->setText("松开刷新");
    refrshUIAnimate(true);
  } else if (state == RefreshState::Idle) {
    refrshUIAnimate(false);
    if (auto l = logo()) {
      l->originalHeight();
      uikit::Rect f = l->frame();
      // Undoes the ride of setPullingPercent(), which leaves y wherever the drag ended.
      l->setFrame({f.x(), -logoOriginalHeight, f.width(), f.height()});
    }
    status->setText("下拉刷新");
  }
}

void PlDIYHeader::begainCricle() {
  auto arrow = logoText();
  if (!arrow) return;
  // The circle is smaller than the arrow but keeps its vertical centre: 11 + 11 equals 8 + 14.
  arrow->setFrame({uikit::Screen::width() * 0.5 - 50, 11, 22, 22});
  arrow->transform = uikit::Transform::identity();
  arrow->layer()->removeAllAnimations();
  arrow->setImage(uikit::Image::named("refresh3"));
  startRefreshCircle(arrow);
}

void PlDIYHeader::endCricle() {
  if (auto arrow = logoText()) arrow->layer()->removeAllAnimations();
}

void PlDIYHeader::refrshUIAnimate(bool up) {
  auto arrow = logoText();
  if (!arrow) return;
  arrow->setImage(uikit::Image::named("refresh1"));
  arrow->setFrame({uikit::Screen::width() * 0.5 - 55, 8, 28, 28});
  // Up stops a hair short of a half turn: an exact half turn is equally long both ways, which
  // would leave the direction of the animation open.
  uikit::ViewAnimation::animate(
      0.25,
      [arrow, up] { arrow->transform = up ? uikit::Transform::rotate(-std::numbers::pi + 0.000001) : uikit::Transform::identity(); },
      [arrow](bool) { arrow->layer()->removeAllAnimations(); });
}

}  // namespace qf::ui
