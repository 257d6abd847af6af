/*
 * Shows a data source's photos as image views side by side in a paging scroll view, with controls
 * on top. Arrows, swipes and reloads all end in setCurrentPhotoIndex, which clamps the index,
 * moves the pager, refreshes the controls and tells the data source. User paging and each
 * appearance also restart the timer that hides the controls. The views exist from viewDidLoad on,
 * and the methods that touch them check for that.
 */
#include "platform/ui/PhotoBrowser.h"

#include <algorithm>
#include <cmath>

#include "platform/runtime/RunLoop.h"
#include "platform/ui/Screen.h"

namespace qf::uikit {
namespace {

constexpr double kBarHeight = 44;
constexpr double kArrowWidth = 44;

}  // namespace

void PhotoBrowser::DataSource::photoBrowserDidFinishModalPresentation(PhotoBrowser& browser) {
  browser.dismiss(true);
}

PhotoBrowser::PhotoBrowser(std::weak_ptr<DataSource> dataSource) : dataSource_(std::move(dataSource)) {}

PhotoBrowser::~PhotoBrowser() {
  // Stops a pending hide from staying scheduled after the browser is gone.
  if (hideTimer_) hideTimer_->invalidate();
}

void PhotoBrowser::viewDidLoad() {
  const Rect bounds = view()->bounds();
  view()->backgroundColor = Color::black();
  pager_ = std::make_shared<ScrollView>(bounds);
  pager_->pagingEnabled = true;
  pager_->setScrollDelegate(std::static_pointer_cast<ScrollView::Delegate>(
      std::static_pointer_cast<PhotoBrowser>(sharedController())));
  view()->addSubview(pager_);

  // The browser owns the buttons and they own their actions, so the actions hold it weakly to
  // avoid a cycle.
  std::weak_ptr<PhotoBrowser> weak = std::static_pointer_cast<PhotoBrowser>(sharedController());
  counter_ = std::make_shared<Label>(Rect{0, 20, bounds.width(), kBarHeight});
  counter_->textColor = Color::white();
  counter_->textAlignment = TextAlignment::Center;
  done_ = std::make_shared<Button>(Rect{bounds.width() - 64, 20, 64, kBarHeight});
  done_->setTitle(kDoneTitle);
  done_->setTitleColor(Color::white());
  done_->addAction(
      [weak](Control&) {
        auto browser = weak.lock();
        if (!browser) return;
        if (auto source = browser->dataSource_.lock()) {
          source->photoBrowserDidFinishModalPresentation(*browser);
        } else {
          // With the data source gone nobody else can close the browser, so it dismisses itself.
          browser->dismiss(true);
        }
      },
      TouchUpInside);
  const double arrowY = bounds.height() - kBarHeight;
  previous_ = std::make_shared<Button>(Rect{0, arrowY, kArrowWidth, kBarHeight});
  previous_->setTitle(kPreviousTitle);
  previous_->addAction(
      [weak](Control&) {
        if (auto browser = weak.lock()) browser->showPreviousPhoto();
      },
      TouchUpInside);
  next_ = std::make_shared<Button>(Rect{bounds.width() - kArrowWidth, arrowY, kArrowWidth, kBarHeight});
  next_->setTitle(kNextTitle);
  next_->addAction(
      [weak](Control&) {
        if (auto browser = weak.lock()) browser->showNextPhoto();
      },
      TouchUpInside);
  for (const auto& control : {std::static_pointer_cast<View>(counter_), std::static_pointer_cast<View>(done_),
                              std::static_pointer_cast<View>(previous_), std::static_pointer_cast<View>(next_)}) {
    view()->addSubview(control);
  }
  // Comes last because it ends in updateControls, which uses the counter and both arrows.
  reloadData();
}

void PhotoBrowser::viewDidAppear(bool animated) {
  ViewController::viewDidAppear(animated);
  restartHideTimer();
}

void PhotoBrowser::reloadData() {
  // Before the view is loaded there is nothing to fill; viewDidLoad calls this again.
  if (!pager_) return;
  for (const auto& page : pages_) page->removeFromSuperview();
  pages_.clear();
  auto source = dataSource_.lock();
  const size_t count = source ? source->numberOfPhotosInPhotoBrowser(*this) : 0;
  const Rect bounds = pager_->bounds();
  for (size_t i = 0; i < count; ++i) {
    // Page i starts at i widths: with a width of 320, photo 2 sits at x 640.
    auto page = std::make_shared<ImageView>(Rect{static_cast<double>(i) * bounds.width(), 0, bounds.width(),
                                                 bounds.height()});
    page->contentMode = ContentMode::ScaleAspectFit;
    page->setImage(source->photoAtIndex(*this, i));
    pager_->addSubview(page);
    pages_.push_back(page);
  }
  pager_->setContentSize({static_cast<double>(count) * bounds.width(), bounds.height()});
  // Keeps the current photo where possible: index 4 becomes 2 when only three photos are left. The
  // data source hears of the display again after each reload that has photos.
  setCurrentPhotoIndex(current_);
}

void PhotoBrowser::setCurrentPhotoIndex(size_t index) {
  // The empty case is handled apart because size() - 1 would wrap around to a huge number.
  current_ = pages_.empty() ? 0 : std::min(index, pages_.size() - 1);
  if (pager_) pager_->setContentOffset({static_cast<double>(current_) * pager_->bounds().width(), 0});
  updateControls();
  if (auto source = dataSource_.lock(); source && !pages_.empty()) source->didDisplayPhotoAtIndex(*this, current_);
}

void PhotoBrowser::showPreviousPhoto() {
  if (current_ == 0) return;
  setCurrentPhotoIndex(current_ - 1);
  // setCurrentPhotoIndex leaves the timer alone, so each user paging path restarts it.
  restartHideTimer();
}

void PhotoBrowser::showNextPhoto() {
  // Adding to the left side rather than subtracting from size() keeps the test right with no
  // pages.
  if (current_ + 1 >= pages_.size()) return;
  setCurrentPhotoIndex(current_ + 1);
  restartHideTimer();
}

void PhotoBrowser::scrollViewDidEndDecelerating(ScrollView& scrollView) {
  const double width = scrollView.bounds().width();
  if (width <= 0) return;
  // Rounds to the nearest page: offset 650 at width 320 is 2.03, so photo 2. Pulled left of the
  // first page, the offset is negative and is raised to 0 before the unsigned cast.
  setCurrentPhotoIndex(static_cast<size_t>(std::max(0.0, std::round(scrollView.contentOffset().x / width))));
  restartHideTimer();
}

// The done button's flag is the one record of whether the controls are hidden.
bool PhotoBrowser::controlsHidden() const { return done_ && done_->hidden; }

void PhotoBrowser::setControlsHidden(bool hidden) {
  if (!done_) return;
  if (alwaysShowControls) hidden = false;
  counter_->hidden = hidden;
  done_->hidden = hidden;
  // Has to follow the change to done_, from which the arrows take their visibility.
  updateControls();
}

void PhotoBrowser::updateControls() {
  if (!counter_) return;
  const size_t count = pages_.size();
  // A single photo gets no counter text.
  counter_->setText(count > 1 ? std::to_string(current_ + 1) + " / " + std::to_string(count) : std::string());
  const bool arrows = displayNavArrows && count > 1 && !controlsHidden();
  previous_->hidden = !arrows;
  next_->hidden = !arrows;
  // At either end the arrow stays visible but disabled.
  previous_->setEnabled(current_ > 0);
  next_->setEnabled(current_ + 1 < count);
}

// Cancels the earlier timer first, so the delay counts from the latest call and an old timer
// cannot hide the controls too soon.
void PhotoBrowser::restartHideTimer() {
  if (hideTimer_) hideTimer_->invalidate();
  hideTimer_.reset();
  if (alwaysShowControls) return;
  setControlsHidden(false);
  // Held weakly, so a waiting timer does not keep a closed browser alive.
  std::weak_ptr<PhotoBrowser> weak = std::static_pointer_cast<PhotoBrowser>(sharedController());
  hideTimer_ = platform::RunLoop::main().postAfter(std::max(0.0, delayToHideElements), [weak] {
    if (auto browser = weak.lock()) browser->setControlsHidden(true);
  });
}

}  // namespace qf::uikit
