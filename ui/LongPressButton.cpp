/*
 * Builds the request button and runs its busy state. A tap goes to btnClick, which prefers the
 * success callback left by the last removal over the original action. requestAnimation swaps the
 * title for a turning arc and raises the blocker. removeAnimationWithTitle, pageWillGoAway and the
 * destructor all go through liftBlocker, where requesting_ keeps a blocker from being lifted
 * twice.
 */
#include "ui/LongPressButton.h"

#include <algorithm>

#include "network/Functions.h"
#include "platform/ui/Screen.h"
#include "ui/Circle.h"
#include "ui/categories/UIButtonConfig.h"

namespace qf::ui {

LongPressButton::LongPressButton() = default;

std::shared_ptr<LongPressButton> LongPressButton::initWithOff(double y, const std::string& title, Action action) {
  auto button = std::make_shared<LongPressButton>();
  button->setFrame({16, y, uikit::Screen::width() - 32, 44});
  button->action_ = std::move(action);
  button->cacheTitle_ = title;
  button->setTitle(title);
  button->titleLabel()->font = uikit::Font::system(16);
  uikit::configBgImageWithColor(*button, uikit::Color::rgb(37, 145, 255), title);
  // The button keeps this handler, so a strong pointer in it would keep the button alive through
  // itself.
  std::weak_ptr<LongPressButton> weak = button;
  button->addAction(
      [weak](uikit::Control&) {
        if (auto b = weak.lock()) b->btnClick();
      },
      uikit::TouchUpInside);
  button->setClipsToBounds(true);
  button->layer()->cornerRadius = 4;
  return button;
}

LongPressButton::~LongPressButton() { liftBlocker(); }

void LongPressButton::requestAnimation() {
  if (!requesting_) {
    requesting_ = true;
    network::Functions::addTopVision();
  }
  setTitle("");
  bool spinning = std::any_of(subviews().begin(), subviews().end(), [](const auto& v) { return v->tag == kCircleTag; });
  if (!spinning) {
    double w = frame().width(), h = frame().height();
    // A centred 35-point square: in a 300 by 44 button its origin is (132.5, 4.5).
    auto circle = std::make_shared<Circle>(uikit::Rect{w / 2 - 17.5, (h - 35) / 2, 35, 35});
    circle->tag = kCircleTag;
    addSubview(circle);
    circle->rotation();
  }
}

void LongPressButton::removeAnimationWithTitle(std::optional<std::string> title, std::function<void()> successBlock) {
  successClick_ = std::move(successBlock);
  // Loops over a copy, since removeFromSuperview changes the subview list.
  for (auto& v : std::vector<std::shared_ptr<uikit::View>>(subviews())) {
    if (v->tag == kCircleTag) v->removeFromSuperview();
  }
  setTitle(title.value_or(cacheTitle_));
  liftBlocker();
}

void LongPressButton::btnClick() {
  if (successClick_) {
    // Runs a copy, because the callback may itself call removeAnimationWithTitle and so replace
    // successClick_.
    auto success = successClick_;
    success();
    return;
  }
  if (action_) {
    // Keeps the button alive if the action gives up its last other owner.
    auto keep = std::static_pointer_cast<LongPressButton>(sharedView());
    auto action = action_;
    action(*this);
  }
}

void LongPressButton::pageWillGoAway() { liftBlocker(); }

void LongPressButton::liftBlocker() {
  if (!requesting_) return;
  requesting_ = false;
  network::Functions::removeTopVision();
}

}  // namespace qf::ui
