/*
 * Shows a start-up ad and counts whole seconds down until its delegate hears how the ad ended.
 * make builds the subviews, configWithModel fills in the ad and the starting count, and
 * startCountDown then runs a repeating timer on the main run loop. A tap on the picture, a tap on
 * the skip area and a count of zero all stop that timer before they call the delegate.
 */
#include "shell/startup/ZQRStartUpADView.h"

#include "platform/ui/Screen.h"
#include "platform/ui/TapGestureRecognizer.h"

namespace qf::shell {

ZQRStartUpADView::~ZQRStartUpADView() { stopTimer(); }

std::shared_ptr<ZQRStartUpADView> ZQRStartUpADView::make(const uikit::Rect& frame) {
  auto view = std::make_shared<ZQRStartUpADView>(frame);
  view->awakeFromNib();
  return view;
}

// Needs an owning shared_ptr, because shared_from_this cannot work inside the constructor; make
// therefore calls it right after make_shared.
void ZQRStartUpADView::awakeFromNib() {
  auto self = std::static_pointer_cast<ZQRStartUpADView>(shared_from_this());
  double width = bounds().size.width;
  imageView_ = std::make_shared<uikit::ImageView>(bounds());
  imageView_->accessibilityIdentifier = "startup_ad";
  addSubview(imageView_);
  skipView_ = std::make_shared<uikit::View>(uikit::Rect{width - 80, 30, 64, 28});
  skipView_->accessibilityIdentifier = "startup_skip";
  addSubview(skipView_);
  skipCount_ = std::make_shared<uikit::Label>(uikit::Rect{0, 0, 64, 28});
  skipView_->addSubview(skipCount_);

  imageView_->userInteractionEnabled = true;
  auto tap = std::make_shared<uikit::TapGestureRecognizer>();
  tap->addTarget<ZQRStartUpADView>(self, [](ZQRStartUpADView& v, uikit::GestureRecognizer&) { v.tapEvent(); });
  imageView_->addGestureRecognizer(tap);
  skipView_->userInteractionEnabled = true;
  auto skip = std::make_shared<uikit::TapGestureRecognizer>();
  skip->addTarget<ZQRStartUpADView>(self, [](ZQRStartUpADView& v, uikit::GestureRecognizer&) { v.skipEvent(); });
  skipView_->addGestureRecognizer(skip);
}

void ZQRStartUpADView::configWithModel(const std::shared_ptr<home::ZQRBannerItemModel>& model,
                                       unsigned long countDown,
                                       std::function<void(uikit::ImageLoader::Failure)> pictureLoaded) {
  // Without a model or a picture address no load starts, and pictureLoaded is not called at all.
  if (model && !model->pic.empty()) {
    uikit::ImageLoader::shared().loadImageTellingFailure(
        imageView_, model->pic, nullptr,
        [pictureLoaded](std::shared_ptr<uikit::Image>, uikit::ImageLoader::Failure failure) {
          if (pictureLoaded) pictureLoaded(failure);
        });
  }
  // Keeps a copy, so later changes to the caller's object do not alter the ad that model()
  // returns.
  model_ = model ? std::make_shared<home::ZQRBannerItemModel>(*model) : nullptr;
  remaining_ = countDown;
  skipCount_->setText(std::to_string(remaining_));
}

void ZQRStartUpADView::startCountDown() {
  // A restart drops the old timer first; two running timers would take two off the count each
  // second.
  stopTimer();
  std::weak_ptr<ZQRStartUpADView> weak = std::static_pointer_cast<ZQRStartUpADView>(shared_from_this());
  timer_ = platform::RunLoop::main().scheduleTimer(1.0, true, [weak](platform::Timer&) {
    if (auto self = weak.lock()) self->tick();
  });
}

void ZQRStartUpADView::tick() {
  // The count is unsigned, so taking one from 0 would wrap. From 3 the ticks show 2, 1 and 0, and
  // the third one reports the timeout; a start at 0 reports it on the first tick.
  if (remaining_ > 0) --remaining_;
  skipCount_->setText(std::to_string(remaining_));
  if (remaining_ > 0) return;
  stopTimer();
  if (auto d = delegate.lock()) d->adViewSkipped(true);
}

void ZQRStartUpADView::tapEvent() {
  auto d = delegate.lock();
  // With no delegate the tap is ignored and the count-down goes on.
  if (!d) return;
  stopTimer();
  d->adViewClicked();
}

void ZQRStartUpADView::skipEvent() {
  auto d = delegate.lock();
  if (!d) return;
  stopTimer();
  d->adViewSkipped(false);
}

void ZQRStartUpADView::stopTimer() {
  if (timer_) timer_->invalidate();
  timer_.reset();
}

}  // namespace qf::shell
