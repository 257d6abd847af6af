/*
 * Shows one shared message box over the app's normal window. The static calls lead to show(),
 * which attaches the view, sets text and spinner, lays out the box, fades it in and, for plain
 * messages, schedules dismiss(). fadeOut() removes the view only if shows_ has not moved since the
 * fade began. The view is reached through sharedView(), which creates it and runs initializeUI()
 * before anyone uses its subviews.
 */
#include "accountkit/ui/widgets/RQASToastView.h"

#include <algorithm>
#include <limits>

#include "accountkit/ui/base/RQASHelpers.h"
#include "platform/ui/Application.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Utf16.h"
#include "platform/ui/ViewAnimation.h"
#include "platform/ui/Window.h"

namespace qf::accountkit::ui {
namespace {

std::shared_ptr<RQASToastView>& sharedSlot() {
  static std::shared_ptr<RQASToastView> view;
  return view;
}

// Passes the service's toast calls on to the static methods here. The type mask lives in the
// service, where the typed showWithMessage reads it, so setEnabledToastType has nothing to store.
class ToastPresenter : public accountkit::RQASToastPresenter {
 public:
  void showWithMessage(const std::string& message) override { RQASToastView::showWithMessage(message); }
  void showActivityIndicatorWithMessage(const std::string& message) override {
    RQASToastView::showActivityIndicatorWithMessage(message);
  }
  void setEnabledToastType(unsigned) override {}
};

}  // namespace

std::shared_ptr<RQASToastView> RQASToastView::sharedView() {
  auto& slot = sharedSlot();
  if (!slot) {
    slot = std::make_shared<RQASToastView>();
    slot->initializeUI();
  }
  return slot;
}

void RQASToastView::resetShared() {
  // Uses the slot directly, since sharedView() would create a view just to drop it. The timer must
  // be stopped too: its callback goes through sharedView() and would bring a new view into being.
  auto& slot = sharedSlot();
  if (slot && slot->dismissTimer) slot->dismissTimer->invalidate();
  if (slot) slot->removeFromSuperview();
  slot.reset();
}

void RQASToastView::installAsServicePresenter() {
  accountkit::RQASToastView::installPresenter(std::make_shared<ToastPresenter>());
}

RQASToastView::RQASToastView() : View(uikit::Screen::bounds()) {
  // Lets touches through to the page below, although the view covers the whole screen.
  userInteractionEnabled = false;
  opaque = false;
}

void RQASToastView::initializeUI() {
  messageLabel = std::make_shared<uikit::Label>();
  messageLabel->font = uikit::Font::system(15);
  messageLabel->textColor = RQAS_colorWithRGBHex(0xCCCCCC);
  messageLabel->numberOfLines = 0;
  messageLabel->textAlignment = uikit::TextAlignment::Center;
  messageLabel->lineBreakMode = uikit::LineBreakMode::WordWrap;

  activityIndicator = std::make_shared<uikit::ActivityIndicatorView>(uikit::ActivityIndicatorView::Style::White);
  // Saved now because updatePosition gives the spinner zero width for plain toasts, after which
  // its frame no longer tells the natural size.
  indicatorSize = activityIndicator->frame().size;

  auto box = RQAS_imageNamed("toast_bg");
  if (box) {
    // The insets are set on a copy, so the image that was looked up stays unchanged. They are half
    // of each side, for example 15 and 20 for an image 40 wide and 30 high, which keeps the
    // corners unstretched.
    auto stretchable = std::make_shared<uikit::Image>(*box);
    double h = box->size().height / 2, w = box->size().width / 2;
    stretchable->capInsets = {h, w, h, w};
    box = stretchable;
  }
  messageBackgroundImageView = std::make_shared<uikit::ImageView>(uikit::Rect{}, box);
  messageBackgroundImageView->backgroundColor = uikit::Color::rgb(0, 0, 0, 0.8);
  addSubview(messageBackgroundImageView);
  messageBackgroundImageView->addSubview(activityIndicator);
  messageBackgroundImageView->addSubview(messageLabel);
}

double RQASToastView::maxLabelWidth() const { return uikit::Screen::width() / 2; }

// Ten units give 1.1 seconds, an empty text 0.5, and from 75 units on the cap of 5 applies. A
// character outside the basic plane counts as two units.
double RQASToastView::displayDurationForString(const std::string& text) {
  return std::min(static_cast<double>(uikit::utf16::length(text)) * 0.06 + 0.5, 5.0);
}

void RQASToastView::setEnabledToastType(unsigned mask) { accountkit::RQASToastView::setEnabledToastType(mask); }

void RQASToastView::showWithMessage(const std::string& message, unsigned type) {
  // One common bit is enough: type 2 passes a mask of 3, type 4 does not, and type 0 is never
  // shown.
  if ((type & accountkit::RQASToastView::enabledToastType()) == 0) return;
  showWithMessage(message, false);
}

void RQASToastView::showWithMessage(const std::string& message) { showWithMessage(message, false); }

void RQASToastView::showActivityIndicatorWithMessage(const std::string& message) { showWithMessage(message, true); }

void RQASToastView::showWithMessage(const std::string& message, bool activityIndicatorShow) {
  sharedView()->show(message, activityIndicatorShow);
}

void RQASToastView::show(const std::string& message, bool spinner) {
  // Counted before anything else, so a fade-out still running finds a different number and leaves
  // the view in place.
  ++shows_;
  showActivityIndicator = spinner;
  if (!window()) {
    auto windows = uikit::Application::shared().windows();
    // Goes from the last window to the first and takes the first visible one at normal level. If
    // there is none, the content is still prepared but the view stays unattached.
    for (auto it = windows.rbegin(); it != windows.rend(); ++it) {
      auto& w = *it;
      if (w->hidden || w->alpha <= 0 || w->windowLevel != uikit::Window::kLevelNormal) continue;
      w->addSubview(sharedView());
      w->bringSubviewToFront(sharedView());
      break;
    }
  } else if (auto parent = superview()) {
    // A page presented since the last message went on top of the toast.
    parent->bringSubviewToFront(sharedView());
  }
  messageLabel->setText(message);
  if (spinner) {
    activityIndicator->startAnimating();
  } else {
    activityIndicator->stopAnimating();
  }
  activityIndicator->hidden = !spinner;
  updatePosition();
  // Starts from transparent even when a toast is already showing, so a replacing message fades in
  // as well.
  messageBackgroundImageView->alpha = 0;
  auto box = messageBackgroundImageView;
  uikit::ViewAnimation::animate(kFadeDuration, 0, uikit::ViewAnimation::None, [box] { box->alpha = 1; });
  // The previous message's timer would otherwise cut this one short.
  if (dismissTimer) dismissTimer->invalidate();
  dismissTimer.reset();
  if (!spinner) {
    dismissTimer = platform::RunLoop::main().scheduleTimer(displayDurationForString(message), false,
                                                           [](platform::Timer&) { RQASToastView::dismiss(); });
  }
}

void RQASToastView::dismiss() { sharedView()->fadeOut(); }

void RQASToastView::fadeOut() {
  activityIndicator->stopAnimating();
  uint64_t showsAtStart = shows_;
  std::weak_ptr<RQASToastView> weak = std::static_pointer_cast<RQASToastView>(sharedView());
  // The animation holds the box itself, while the completion holds the view weakly and does
  // nothing if it has gone.
  auto box = messageBackgroundImageView;
  uikit::ViewAnimation::animate(
      kFadeDuration, 0, uikit::ViewAnimation::None, [box] { box->alpha = 0; },
      [weak, showsAtStart](bool) {
        auto self = weak.lock();
        // A show after the fade began keeps its toast.
        if (self && self->shows_ == showsAtStart) self->removeFromSuperview();
      });
}

// Sizes the box around the label, with 15 points at each side and 15 in total above and below. A
// 100 by 20 label alone gives 130 by 35; a 20-point spinner adds 20 + 5, making 155, and moves the
// label from x 15 to x 40. The text and showActivityIndicator must be set beforehand.
void RQASToastView::updatePosition() {
  // The unlimited height lets long text wrap within half the screen's width instead of being cut.
  uikit::Size label = messageLabel->sizeThatFits({maxLabelWidth(), std::numeric_limits<double>::infinity()});
  label.width = std::min(label.width, maxLabelWidth());
  double w = showActivityIndicator ? indicatorSize.width : 0;
  double g = showActivityIndicator ? 5 : 0;
  uikit::Size boxSize{w + g + label.width + 30, label.height + 15};
  uikit::Point c = bounds().center();
  messageBackgroundImageView->setFrame({{c.x - boxSize.width / 2, c.y - boxSize.height / 2}, boxSize});
  double spinnerHeight = indicatorSize.height;
  activityIndicator->setFrame({{15, (boxSize.height - spinnerHeight) / 2}, {w, spinnerHeight}});
  messageLabel->setFrame({{15 + w + g, (boxSize.height - label.height) / 2}, label});
}

}  // namespace qf::accountkit::ui
