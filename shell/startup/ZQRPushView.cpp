/*
 * Shows a notification's text in a card that slides in from above the screen, then either hides it
 * again or posts the payload for others to open. A timer and the touch handlers compete for the
 * banner: `touchBegin_` holds off the timed hide while a finger is down, `touchCanll_` stops a
 * lifted finger from opening, and `opened_` limits the opening to one post.
 */
#include "shell/startup/ZQRPushView.h"

#include "network/Functions.h"
#include "platform/runtime/RunLoop.h"
#include "platform/runtime/NotificationCenter.h"
#include "platform/ui/Application.h"
#include "platform/ui/Screen.h"
#include "platform/ui/ViewAnimation.h"
#include "platform/ui/Window.h"

namespace qf::shell {
namespace {

uikit::Rect hiddenFrame() { return {0, -ZQRPushView::kHeight, uikit::Screen::width(), ZQRPushView::kHeight}; }
uikit::Rect shownFrame() { return {0, 0, uikit::Screen::width(), ZQRPushView::kHeight}; }

}  // namespace

ZQRPushView::ZQRPushView() : View(hiddenFrame()) {}

std::shared_ptr<ZQRPushView> ZQRPushView::make() {
  auto banner = std::make_shared<ZQRPushView>();
  banner->awakeFromNib();
  return banner;
}

void ZQRPushView::awakeFromNib() {
  // A second call would otherwise add another card and label over the first.
  if (showView_) return;
  // With `kHeight` 74 the card is 48 high, from 20 to 68, which leaves 6 below it. On a screen 375
  // wide it is 359 wide and its label 339.
  showView_ = std::make_shared<uikit::View>(uikit::Rect{8, 20, uikit::Screen::width() - 16, kHeight - 26});
  showView_->layer()->cornerRadius = 2.5;
  showView_->setClipsToBounds(true);
  // The card takes no touches itself, so they reach the banner, whose handlers decide what
  // happens.
  showView_->userInteractionEnabled = false;
  addSubview(showView_);
  showLabel_ = std::make_shared<uikit::Label>(uikit::Rect{10, 0, showView_->frame().size.width - 20,
                                                          showView_->frame().size.height});
  showLabel_->numberOfLines = 2;
  showView_->addSubview(showLabel_);
}

std::optional<std::string> ZQRPushView::alertText(const nlohmann::json& payload) {
  if (!payload.is_object()) return std::nullopt;
  auto aps = payload.find("aps");
  if (aps == payload.end() || !aps->is_object()) return std::nullopt;
  auto alert = aps->find("alert");
  if (alert == aps->end() || alert->is_null()) return std::nullopt;
  // A text alert is shown whoever sent it; a dictionary alert shows its body.
  if (alert->is_string()) return alert->get<std::string>();
  if (alert->is_object()) {
    auto body = alert->find("body");
    if (body != alert->end() && body->is_string()) return body->get<std::string>();
  }
  // An alert of another kind, or one without a text body, gives an empty text and not none, so the
  // banner still slides in, with an empty label.
  return std::string();
}

std::shared_ptr<ZQRPushView> ZQRPushView::showPushViewDic(const nlohmann::json& payload) {
  auto banner = make();
  banner->setFrame(hiddenFrame());
  banner->pushViewDic(payload);
  std::shared_ptr<uikit::Window> chosen = network::Functions::appWindow();
  for (const auto& window : uikit::Application::shared().windows()) {
    // The strict comparison keeps the earlier choice when levels are equal, so the app's own
    // window wins a tie.
    if (!chosen || window->windowLevel > chosen->windowLevel) chosen = window;
  }
  if (chosen) chosen->addSubview(banner);
  return banner;
}

void ZQRPushView::pushViewDic(const nlohmann::json& payload) {
  auto text = alertText(payload);
  // Returning here leaves `userInfo_` unset and starts no animation or timer.
  if (!text) return;
  showLabel_->setText(*text);
  userInfo_ = payload;
  showViewAnimate();
}

void ZQRPushView::showViewAnimate() {
  // The blocks hold the banner strongly, so it lives through the slide and the wait even if nobody
  // keeps the returned pointer. The 2 s count from the end of the slide.
  auto self = std::static_pointer_cast<ZQRPushView>(shared_from_this());
  uikit::ViewAnimation::animate(
      kSlideDuration, 0, uikit::ViewAnimation::CurveLinear, [self] { self->setFrame(shownFrame()); },
      [self](bool) {
        platform::RunLoop::main().postAfter(kShowSeconds, [self] { self->hidePushView(); });
      });
}

void ZQRPushView::hidePushView() {
  // The timer may fire during a touch or after the banner has been removed; both cases end here.
  if (touchBegin_ || !superview()) return;
  auto self = std::static_pointer_cast<ZQRPushView>(shared_from_this());
  uikit::ViewAnimation::animate(
      kSlideDuration, 0, uikit::ViewAnimation::CurveLinear, [self] { self->setFrame(hiddenFrame()); },
      [self](bool) { self->removeFromSuperview(); });
}

void ZQRPushView::pushVc() {
  // A drag can open the banner and the lifted finger then asks again; the flag lets only the first
  // through.
  if (opened_) return;
  opened_ = true;
  userInteractionEnabled = false;
  // Removal may drop the last other owner, and `userInfo_` is still read afterwards, so this
  // reference keeps the banner alive until the post is done.
  auto keep = shared_from_this();
  removeFromSuperview();
  platform::NotificationCenter::defaultCenter().post(kOpenNotification, userInfo_);
}

// The banner acts on every phase of a touch and passes each on as well.
void ZQRPushView::touchesBegan(const std::vector<uikit::Touch>& touches) {
  View::touchesBegan(touches);
  actedOnTouch();
  suspendedPushAnimate();
}

void ZQRPushView::touchesMoved(const std::vector<uikit::Touch>& touches) {
  View::touchesMoved(touches);
  actedOnTouch();
  // Each height is compared with the previous sample, not with the start of the touch: 40 then 50
  // opens, 40 then 30 cancels.
  for (const auto& touch : touches) {
    uikit::Point location = touch.locationIn(this);
    if (location.y < touchPoint_.y + 1) cancelTouch();
    if (touchPoint_.y > 0 && location.y + 1 > touchPoint_.y) pushVc();
    touchPoint_ = location;
  }
}

void ZQRPushView::touchesEnded(const std::vector<uikit::Touch>& touches) {
  View::touchesEnded(touches);
  actedOnTouch();
  if (!touchCanll_) pushVc();
}

void ZQRPushView::touchesCancelled(const std::vector<uikit::Touch>& touches) {
  View::touchesCancelled(touches);
  actedOnTouch();
  cancelTouch();
}

void ZQRPushView::cancelTouch() {
  // This flag has to be cleared before `hidePushView`, which returns at once while it is set.
  touchBegin_ = false;
  touchCanll_ = true;
  hidePushView();
}

}  // namespace qf::shell
