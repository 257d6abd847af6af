/*
 * Builds the toast's views and runs its life: moving it to a host fades it in, a timer then waits,
 * and removeShortAlertView() shrinks it away and tells the delegate. A newer toast cuts this short
 * through a notification, which leads to removeAtOnce() without the delegate. The observer, the
 * timer and the animation blocks hold the toast weakly, so none of them prolongs its life, and
 * each checks that it still exists.
 */
#include "ui/TCShortAlertView.h"

#include <algorithm>
#include <mutex>

#include "platform/runtime/NotificationCenter.h"
#include "platform/runtime/RunLoop.h"
#include "platform/ui/Label.h"
#include "platform/ui/LayoutResources.h"
#include "platform/ui/Screen.h"
#include "platform/ui/ShownText.h"
#include "platform/ui/ViewAnimation.h"
#include "ui/categories/NSStringMeasure.h"

namespace qf::ui {
namespace {

constexpr double kSideInset = 32;  // the message view's margin to the screen
constexpr double kTextInset = 10;  // the label's margin inside it

uikit::LayoutLoad buildShortAlertLayout(const std::shared_ptr<uikit::Responder>&) {
  // Every toast still up leaves before the new one listens.
  platform::NotificationCenter::defaultCenter().post(TCShortAlertView::kRemoveNotification);
  auto toast = std::make_shared<TCShortAlertView>();
  toast->setFrame(uikit::Screen::bounds());
  toast->backgroundColor = uikit::Color::clear();
  // The toast covers the whole screen, so touches have to pass through it to the page below.
  toast->userInteractionEnabled = false;

  auto message = std::make_shared<uikit::View>();
  message->backgroundColor = uikit::Color::black(0.8);
  message->layer()->cornerRadius = 5;
  message->setClipsToBounds(true);
  message->translatesAutoresizingMaskIntoConstraints = false;
  toast->addSubview(message);
  message->pin(uikit::LayoutAttribute::Left, toast, uikit::LayoutAttribute::Left, kSideInset);
  message->pin(uikit::LayoutAttribute::Right, toast, uikit::LayoutAttribute::Right, -kSideInset);
  // Kept for setOriginY(), which moves the message by changing this constant.
  auto centerY = message->pin(uikit::LayoutAttribute::CenterY, toast, uikit::LayoutAttribute::CenterY, 0);

  auto label = std::make_shared<uikit::Label>();
  label->font = uikit::Font::system(14);
  label->textColor = uikit::Color::white();
  label->textAlignment = uikit::TextAlignment::Center;
  label->numberOfLines = 0;
  label->translatesAutoresizingMaskIntoConstraints = false;
  message->addSubview(label);
  label->pinEdges(message, {kTextInset, kTextInset, kTextInset, kTextInset});

  toast->messageView = message;
  toast->messageLabel = label;
  toast->constrantCenterY = centerY;
  uikit::LayoutLoad load;
  load.topLevelObjects = {toast};
  load.connect("messageView", message);
  load.connect("messageLabel", label);
  load.connect("constrantCenterY", centerY);
  // Listening starts after the post at the top, so the new toast isn't removed by its own
  // notification.
  toast->observeRemoval();
  return load;
}

}  // namespace

void TCShortAlertView::registerLayout() {
  static std::once_flag once;
  std::call_once(once, [] { uikit::LayoutResources::registerLayout(kLayoutName, buildShortAlertLayout); });
}

void TCShortAlertView::observeRemoval() {
  std::weak_ptr<TCShortAlertView> weak = std::static_pointer_cast<TCShortAlertView>(sharedView());
  observer_ = platform::NotificationCenter::defaultCenter().addObserver(
      kRemoveNotification, nullptr, [weak](const platform::Notification&) {
        if (auto t = weak.lock()) t->removeAtOnce();
      });
}

void TCShortAlertView::removeAtOnce() {
  // The timer goes first; left running, it would start a fade for a toast already taken down.
  if (removal_) removal_->invalidate();
  removal_.reset();
  removeFromSuperview();
}

void TCShortAlertView::setMessage(const std::string& text) {
  const std::string message = uikit::shownText(text);
  messageLabel->setText(message);
  // Measured with the label's font and width: both side insets and both text insets take 2 * 32 +
  // 2 * 10 = 84, leaving 291 on a screen 375 wide. A change to either inset or to the font must be
  // made here too.
  const double textHeight =
      uikit::stringHeightWithFont(message, uikit::Font::system(14), uikit::Screen::width() - 84);
  // The 20 is the label's margin above and below. Text 17 high gives 37 and is raised to 40; text
  // 50 high gives 70.
  const double height = std::max(textHeight + 20, 40.0);
  // One height constraint is made for the first message and adjusted for later ones; a second
  // would conflict with it.
  if (height_) {
    height_->setConstant(height);
  } else {
    height_ = messageView->setDimension(uikit::LayoutAttribute::Height, height);
  }
  setNeedsLayout();
}

void TCShortAlertView::setOriginY(float originY) {
  if (auto c = constrantCenterY.lock()) c->setConstant(originY);
  setNeedsLayout();
  layoutIfNeeded();
}

void TCShortAlertView::willMoveToSuperview(uikit::View* newSuperview) {
  // A null superview means the toast is being removed, which must not start another fade-in.
  if (!newSuperview) return;
  alpha = 0;
  std::weak_ptr<TCShortAlertView> weak = std::static_pointer_cast<TCShortAlertView>(sharedView());
  uikit::ViewAnimation::animate(
      kFadeInSeconds, [weak] {
        if (auto self = weak.lock()) self->alpha = 1;
      },
      [weak](bool) {
        auto self = weak.lock();
        // A toast taken down during the fade-in gets no timer.
        if (!self || !self->superview()) return;
        self->removal_ = platform::RunLoop::main().postAfter(kShownSeconds, [weak] {
          if (auto s = weak.lock()) s->removeShortAlertView();
        });
      });
}

void TCShortAlertView::removeShortAlertView() {
  // Cancels the pending timer when the call comes early, so the fade isn't started a second time.
  if (removal_) removal_->invalidate();
  removal_.reset();
  std::weak_ptr<TCShortAlertView> weak = std::static_pointer_cast<TCShortAlertView>(sharedView());
  uikit::ViewAnimation::animate(
      kFadeOutSeconds, [weak] {
        auto self = weak.lock();
        if (!self) return;
        uikit::Transform scale;
        scale.scaleX = scale.scaleY = 0.6;
        self->messageView->layer()->transform = scale;
        self->messageView->alpha = 0.1;
      },
      [weak](bool) {
        auto self = weak.lock();
        // Without a superview the toast has already gone, through a newer one or an earlier fade.
        // This keeps the delegate from hearing twice when two fades overlap.
        if (!self || !self->superview()) return;
        // The delegate is called while the toast is still in its superview.
        if (auto d = self->delegate()) d->didRemoveShortAlertView(*self);
        self->removeFromSuperview();
      });
}

}  // namespace qf::ui
