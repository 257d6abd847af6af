/*
 * Runs a countdown in a label that becomes a resend control at 0. startWithCountdown() stores the
 * callback, blocks the tap and starts a chain of tick() calls on the background queue. Each tick
 * posts its number to the main queue, where showSeconds() writes it. run_ ties a chain to the
 * countdown that began it. At 0 the tap is enabled, and resendAction() starts the cycle again.
 */
#include "features/holdings/ZQRTransferShortMsSendView.h"

#include "platform/runtime/DispatchQueue.h"
#include "platform/runtime/RunLoop.h"
#include "platform/ui/Label.h"
#include "platform/ui/TapGestureRecognizer.h"

namespace qf::holdings {

using uikit::Color;

namespace {

constexpr double kInset = 0.5;
const Color kCounting = Color::rgb(163, 176, 186);
const Color kSystemBlue = Color::rgb(0, 122, 255);

// One step of the background loop: the label on the main queue, then a rest
// of one second before the next step, until 0 or until the view has gone.
void tick(std::weak_ptr<ZQRTransferShortMsSendView> weak, uint64_t run, int64_t n,
          std::function<void(ZQRTransferShortMsSendView&, uint64_t, int64_t)> show) {
  platform::RunLoop::main().post([weak, run, n, show] {
    if (auto self = weak.lock()) show(*self, run, n);
  });
  // The post comes before this test so that 0 is shown too: a start of 3 posts 3, 2, 1 and 0,
  // about three seconds in all.
  if (n <= 0 || weak.expired()) return;
  platform::DispatchQueue::global().asyncAfter(1, [weak, run, n, show] { tick(weak, run, n - 1, show); });
}

}  // namespace

std::shared_ptr<ZQRTransferShortMsSendView> ZQRTransferShortMsSendView::initWithFrame(uikit::Rect frame) {
  auto view = std::make_shared<ZQRTransferShortMsSendView>(frame);
  // build() calls sharedView(), so a shared_ptr must already own the view.
  view->build();
  return view;
}

void ZQRTransferShortMsSendView::build() {
  titleLabel = std::make_shared<uikit::Label>();
  titleLabel->font = uikit::Font::system(12);
  titleLabel->textAlignment = uikit::TextAlignment::Center;
  addSubview(titleLabel);
  layoutSubviews();
  resendTapGes = std::make_shared<uikit::TapGestureRecognizer>();
  std::weak_ptr<ZQRTransferShortMsSendView> weak = std::static_pointer_cast<ZQRTransferShortMsSendView>(sharedView());
  resendTapGes->addAction([weak](uikit::GestureRecognizer&) {
    if (auto self = weak.lock()) self->resendAction();
  });
  addGestureRecognizer(resendTapGes);
  userInteractionEnabled = true;
}

void ZQRTransferShortMsSendView::layoutSubviews() {
  uikit::View::layoutSubviews();
  // A layout pass can come before build() has made the label.
  if (!titleLabel) return;
  const auto b = bounds();
  // The clamp keeps tiny frames from giving negative sizes: a width of 80 gives 79, a width of 0.6
  // gives 0 and not -0.4.
  titleLabel->setFrame({kInset, kInset, std::max(0.0, b.width() - 2 * kInset), std::max(0.0, b.height() - 2 * kInset)});
}

void ZQRTransferShortMsSendView::startWithCountdown(int64_t seconds, std::function<void()> stop) {
  countdown = seconds;
  stopBlock = std::move(stop);
  if (resendTapGes) resendTapGes->enabled = false;
  if (titleLabel) titleLabel->textColor = kCounting;
  const uint64_t run = ++run_;
  std::weak_ptr<ZQRTransferShortMsSendView> weak = std::static_pointer_cast<ZQRTransferShortMsSendView>(sharedView());
  platform::DispatchQueue::global().async([weak, run, seconds] {
    tick(weak, run, seconds, [](ZQRTransferShortMsSendView& self, uint64_t tickRun, int64_t left) {
      self.showSeconds(tickRun, left);
    });
  });
}

void ZQRTransferShortMsSendView::showSeconds(uint64_t run, int64_t seconds) {
  // An older chain is not cancelled and goes on posting; its number no longer equals run_, so its
  // posts end here.
  if (run != run_) return;
  auto keep = sharedView();
  countdown = seconds;
  titleLabel->setText(std::to_string(seconds) + "秒");
  if (seconds > 0) return;
  titleLabel->setText("重新发送");
  titleLabel->textColor = kSystemBlue;
  resendTapGes->enabled = true;
  // The call runs on a copy, since the callback may start a new countdown and so replace stopBlock
  // while it is running.
  if (auto stop = stopBlock) stop();
}

void ZQRTransferShortMsSendView::resendAction() {
  auto keep = sharedView();
  // The countdown starts first, so the tap is already disabled when the request block runs.
  // Passing stopBlock by copy keeps the same callback for the next round.
  startWithCountdown(kResendSeconds, stopBlock);
  if (auto block = getShortMsCodeBlock) block(false);
}

}  // namespace qf::holdings
