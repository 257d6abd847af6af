/*
 * Shows a load-more footer made of a tappable text label and a circle image, both driven by the
 * refresh state. prepare builds them, and setState hands each change to the base class and then to
 * applyState, which sets text and colour and starts or stops the circle. A tap on the label begins
 * loading.
 */
#include "ui/PlDIYAutoFooter.h"

#include "platform/ui/Image.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TapGestureRecognizer.h"
#include "ui/ZQRRefreshCircle.h"

namespace qf::ui {

using uikit::RefreshState;

void PlDIYAutoFooter::prepare() {
  RefreshAutoFooter::prepare();
  setFooterHeight(50);
  auto label = std::make_shared<uikit::Label>();
  label->font = uikit::Font::system(12);
  label->textAlignment = uikit::TextAlignment::Center;
  label->textColor = uikit::Color::rgb(102, 102, 102);
  label->userInteractionEnabled = true;
  auto tap = std::make_shared<uikit::TapGestureRecognizer>();
  std::weak_ptr<PlDIYAutoFooter> weak = std::static_pointer_cast<PlDIYAutoFooter>(sharedView());
  tap->addAction([weak](uikit::GestureRecognizer&) {
    if (auto self = weak.lock()) self->stateLabelClick();
  });
  label->addGestureRecognizer(tap);
  // Left of the centre: on a 320-point screen x is 160 - 60 = 100. Taking off 11, half the image's
  // height, centres it vertically.
  auto circle = std::make_shared<uikit::ImageView>(
      uikit::Rect{uikit::Screen::width() * 0.5 - 60, frame().height() * 0.5 - 11, 22, 22}, uikit::Image::named("down_loadin"));
  addSubview(label);
  addSubview(circle);
  label_ = label;
  imageCricle_ = circle;
  // Called directly, since setState returns early for an unchanged state and the label would start
  // without text.
  applyState(state());
}

void PlDIYAutoFooter::placeSubviews() {
  RefreshAutoFooter::placeSubviews();
  if (auto l = label()) l->setFrame(bounds());
}

void PlDIYAutoFooter::setState(RefreshState state) {
  if (state == this->state()) return;
  RefreshAutoFooter::setState(state);
  applyState(state);
}

void PlDIYAutoFooter::applyState(RefreshState state) {
  auto l = label();
  // The base class may set a state before the label exists; prepare applies the current one later.
  if (!l) return;
  switch (state) {
    case RefreshState::Idle:
      l->setText("上拉加载更多");
      endCricle();
      break;
    case RefreshState::Refreshing:
      l->setText("正在加载...");
      begainCricle();
      break;
    case RefreshState::NoMoreData:
      l->setText("没有更多了");
      endCricle();
      break;
    // Other states leave text, colour and circle as they are.
    default:
      return;
  }
  l->textColor = textColor_.value_or(uikit::Color::rgb(153, 153, 153));
}

void PlDIYAutoFooter::stateLabelClick() {
  // A tap while loading, or once there is no more data, does nothing.
  if (state() == RefreshState::Idle) beginRefreshing();
}

void PlDIYAutoFooter::setTextColor(std::optional<uikit::Color> color) {
  textColor_ = color;
  // Without a colour the label keeps its present one until applyState next falls back to the grey.
  if (color) {
    if (auto l = label()) l->textColor = *color;
  }
}

void PlDIYAutoFooter::setStrImage(std::optional<std::string> name) {
  strImage_ = name;
  if (!name) return;
  auto image = uikit::Image::named(*name);
  // An image that cannot be found leaves the circle's picture unchanged.
  if (!image) return;
  if (auto circle = imageCricle()) circle->setImage(image);
}

void PlDIYAutoFooter::begainCricle() { startRefreshCircle(imageCricle()); }

void PlDIYAutoFooter::endCricle() { stopRefreshCircle(imageCricle()); }

}  // namespace qf::ui
