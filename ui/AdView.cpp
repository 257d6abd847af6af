/*
 * Shows a list of images as an endless carousel built from just three image views. The scroll view
 * rests on the middle page; when a drag or a timed move ends on a neighbour, pageChanged() shifts
 * the three indices, refills the views and jumps back to the middle. A repeating timer drives the
 * automatic moves and runs only with rolling on, at least two images and no drag in progress.
 * Images, titles and models are matched by position, so their order must agree.
 */
#include "ui/AdView.h"

#include "platform/net/PercentEncoding.h"
#include "platform/ui/TapGestureRecognizer.h"

namespace qf::ui {
namespace {

// What a URL may hold as it is; everything else is escaped as UTF-8 bytes.
constexpr std::string_view kUrlMarks = "-._~:/?#[]@!$&'()*+,;=%";

uikit::Color red() { return uikit::Color::rgb(255, 0, 0); }

// A null model, a missing key or a null value gives "", which fill() shows as the placeholder.
nlohmann::json propertyOf(const model::ZQRNetworkModel* model, const std::string& name) {
  if (!model) return "";
  const auto values = model->dictionaryFromModel();
  auto it = values.find(name);
  return it == values.end() || it->is_null() ? nlohmann::json("") : *it;
}

}  // namespace

AdView::AdView(uikit::Rect frame) : View(frame) {}

// The timer's callback holds a weak reference, so the view can go away while the timer is still
// scheduled.
AdView::~AdView() {
  if (timer_) timer_->invalidate();
}

std::shared_ptr<AdView> AdView::initWithFrame(uikit::Rect frame) {
  auto view = std::make_shared<AdView>(frame);
  // Runs after make_shared because setUp() takes shared references to the view, which do not exist
  // yet inside the constructor.
  view->setUp();
  return view;
}

void AdView::setUp() {
  adMoveTime = 3;
  cycleRoll_ = true;
  const double w = frame().width(), h = frame().height();
  scrollView_ = std::make_shared<uikit::ScrollView>(bounds());
  scrollView_->bounces = false;
  scrollView_->pagingEnabled = true;
  scrollView_->showsHorizontalScrollIndicator = false;
  scrollView_->showsVerticalScrollIndicator = false;
  scrollView_->backgroundColor = uikit::Color::white();
  scrollView_->setContentSize({3 * w, h});
  scrollView_->contentInset = {};
  // One page in, so the middle view is the one on screen.
  scrollView_->setContentOffset({w, 0});
  scrollView_->setScrollDelegate(std::static_pointer_cast<AdView>(sharedView()));
  addSubview(scrollView_);

  left_ = std::make_shared<uikit::ImageView>(uikit::Rect{0, 0, w, h});
  center_ = std::make_shared<uikit::ImageView>(uikit::Rect{w, 0, w, h});
  right_ = std::make_shared<uikit::ImageView>(uikit::Rect{2 * w, 0, w, h});
  center_->userInteractionEnabled = true;
  auto recognizer = std::make_shared<uikit::TapGestureRecognizer>();
  std::weak_ptr<AdView> weak = std::static_pointer_cast<AdView>(sharedView());
  recognizer->addAction([weak](uikit::GestureRecognizer&) {
    if (auto self = weak.lock()) self->tap();
  });
  center_->addGestureRecognizer(recognizer);
  scrollView_->addSubview(left_);
  scrollView_->addSubview(center_);
  scrollView_->addSubview(right_);

  // A one-shot flag from adScrollViewWithFrameLocal(). It is read before any image is filled in,
  // and cleared so that the next view treats its entries as URLs again.
  if (nextUsesBundleImages_) {
    isLocalImage_ = true;
    nextUsesBundleImages_ = false;
  }
}

std::shared_ptr<AdView> AdView::adScrollViewWithFrame(uikit::Rect frame, const std::vector<nlohmann::json>& images,
                                                      unsigned style) {
  // An empty list gives null here, whereas the local-image and model factories return a plain red
  // view.
  if (images.empty()) return nullptr;
  auto view = initWithFrame(frame);
  view->setImageLinkURL(images);
  view->setPageControlShowStyle(style);
  return view;
}

std::shared_ptr<AdView> AdView::adScrollViewWithFrame(uikit::Rect frame, const std::vector<nlohmann::json>& images,
                                                      const std::string& placeHoderImageName, unsigned style) {
  if (images.empty()) return nullptr;
  std::vector<nlohmann::json> urls;
  urls.reserve(images.size());
  for (const auto& entry : images) {
    // "%" is among the marks kept, so a URL that already holds "%20" is not escaped twice.
    urls.push_back(entry.is_string() ? nlohmann::json(platform::percentEncode(entry.get_ref<const std::string&>(), kUrlMarks))
                                     : entry);
  }
  auto view = adScrollViewWithFrame(frame, urls, style);
  view->placeHoldImage = uikit::Image::named(placeHoderImageName);
  return view;
}

std::shared_ptr<AdView> AdView::adScrollViewWithFrameLocal(uikit::Rect frame, const std::vector<std::string>& names,
                                                           unsigned style) {
  if (names.empty()) {
    auto view = initWithFrame(frame);
    view->backgroundColor = red();
    return view;
  }
  nextUsesBundleImages_ = true;
  return adScrollViewWithFrame(frame, std::vector<nlohmann::json>(names.begin(), names.end()), style);
}

std::shared_ptr<AdView> AdView::adScrollViewWithFrame(uikit::Rect frame, const Models& models,
                                                      const std::string& imagePropertyName, unsigned style) {
  if (models.empty()) {
    auto view = initWithFrame(frame);
    view->backgroundColor = red();
    return view;
  }
  std::vector<nlohmann::json> urls;
  urls.reserve(models.size());
  // One entry per model, even when it has no usable image, so that an image index is also the
  // index of its model.
  for (const auto& model : models) urls.push_back(propertyOf(model.get(), imagePropertyName));
  auto view = adScrollViewWithFrame(frame, urls, style);
  view->models_ = models;
  return view;
}

void AdView::setImageLinkURL(std::vector<nlohmann::json> images) {
  images_ = std::move(images);
  const size_t n = images_.size();
  // The left page wraps round to the last image: four images give 3, 0, 1 and a single one gives
  // 0, 0, 0.
  leftIndex_ = n > 0 ? n - 1 : 0;
  centerIndex_ = 0;
  rightIndex_ = n > 1 ? 1 : 0;
  scrollView_->scrollEnabled = n > 1;
  if (n < 2) stopTimer();
  if (pageControl_) {
    pageControl_->numberOfPages = static_cast<int>(n);
    pageControl_->currentPage = 0;
  }
  fillPages();
  setPageControlShowStyle(pageControlStyle_);
}

void AdView::fill(uikit::ImageView& view, size_t index) {
  // Also covers an empty list, where index 0 is already out of range.
  if (index >= images_.size() || !images_[index].is_string() || images_[index].get_ref<const std::string&>().empty()) {
    view.clearImageUrl();
    view.setImage(placeHoldImage);
    return;
  }
  const auto& entry = images_[index].get_ref<const std::string&>();
  if (isLocalImage_) {
    view.clearImageUrl();
    view.setImage(uikit::Image::named(entry));
  } else {
    view.setImageUrl(entry, placeHoldImage);
  }
}

void AdView::fillPages() {
  fill(*left_, leftIndex_);
  fill(*center_, centerIndex_);
  fill(*right_, rightIndex_);
}

void AdView::setPageControlShowStyle(unsigned style) {
  // Stored before the early return, so that setImageLinkURL() can build the control later, once
  // there are two or more images.
  pageControlStyle_ = style;
  const size_t n = images_.size();
  if (style == kPageControlNone || n < 2) return;
  if (pageControl_) pageControl_->removeFromSuperview();
  // Each dot gets 20 points: five images make a control 100 wide, which on a 320-wide view starts
  // at x = 220 when placed on the right.
  const double w = frame().width(), h = frame().height(), width = static_cast<double>(n) * 20;
  pageControl_ = std::make_shared<uikit::PageControl>(uikit::Rect{0, 0, width, 20});
  pageControl_->numberOfPages = static_cast<int>(n);
  pageControl_->currentPage = 0;
  pageControl_->userInteractionEnabled = false;
  if (style == kPageControlLeft) {
    pageControl_->setFrame({0, h - 20, width, 20});
  } else if (style == kPageControlCenter) {
    pageControl_->setCenter({w / 2, h - 10});
  } else {
    pageControl_->setFrame({w - width, h - 40, width, 20});
  }
  addSubview(pageControl_);
}

void AdView::setAdTitleArray(std::vector<std::string> titles, unsigned style) {
  titles_ = std::move(titles);
  // Style 0 keeps the titles but creates no label.
  if (style == 0) return;
  const double w = frame().width(), h = frame().height();
  if (!titleStrip_) {
    titleStrip_ = std::make_shared<uikit::View>(uikit::Rect{0, h - 30, w, 30});
    titleStrip_->backgroundColor = uikit::Color::black();
    titleStrip_->alpha = 0.3;
    addSubview(titleStrip_);
    // A sibling of the strip and not its child, so the strip's 0.3 alpha does not fade the text.
    titleLabel_ = std::make_shared<uikit::Label>(uikit::Rect{0, h - 30, w - 20, 30});
    titleLabel_->backgroundColor = uikit::Color::clear();
    titleLabel_->textColor = uikit::Color{2.0 / 3, 2.0 / 3, 2.0 / 3, 1};
    titleLabel_->font = uikit::Font::bold(15);
    addSubview(titleLabel_);
  }
  // The strip and label may have been added after the page control and would cover it.
  if (pageControl_) bringSubviewToFront(pageControl_);
  titleLabel_->textAlignment = style == 1   ? uikit::TextAlignment::Left
                               : style == 2 ? uikit::TextAlignment::Center
                                            : uikit::TextAlignment::Right;
  showCaption();
}

void AdView::setAdTitlePropertyName(const std::string& propertyName, unsigned style) {
  if (models_.empty()) return;
  std::vector<std::string> titles;
  for (const auto& model : models_) {
    const auto value = propertyOf(model.get(), propertyName);
    // A value that is not a string becomes an empty title, to keep titles and models in step.
    titles.push_back(value.is_string() ? value.get<std::string>() : std::string());
  }
  setAdTitleArray(std::move(titles), style);
}

void AdView::showCaption() {
  if (titleLabel_ && centerIndex_ < titles_.size()) titleLabel_->setText(titles_[centerIndex_]);
}

void AdView::setIsNeedCycleRoll(bool roll) {
  cycleRoll_ = roll;
  if (roll) {
    setUpTime();
  } else {
    stopTimer();
  }
}

void AdView::setUpTime() {
  // An existing timer is kept, so repeated calls do not stack timers. A changed adMoveTime
  // therefore does not replace the one running.
  if (!cycleRoll_ || images_.size() < 2 || timer_) return;
  std::weak_ptr<AdView> weak = std::static_pointer_cast<AdView>(sharedView());
  timer_ = platform::RunLoop::main().scheduleTimer(adMoveTime, true, [weak](platform::Timer&) {
    if (auto self = weak.lock()) self->animalMoveImage();
  });
  // Drops the mark of an automatic move that a drag cut short, so the next page change counts as
  // the user's.
  isTimeUp_ = false;
}

void AdView::stopTimer() {
  if (timer_) timer_->invalidate();
  timer_.reset();
}

void AdView::animalMoveImage() {
  // Only starts the animation; the indices move on in pageChanged() once it has ended.
  scrollView_->setContentOffset({2 * frame().width(), 0}, true);
  isTimeUp_ = true;
}

void AdView::tap() {
  if (centerIndex_ >= images_.size()) return;
  // A handler may release the last outside reference to the view, which is still used after the
  // first call. The handlers are copied before the call so that they may replace themselves.
  auto keep = sharedView();
  if (auto block = callBack) block(centerIndex_, images_[centerIndex_]);
  // Checked afresh, as the first handler may have changed the images and with them the index.
  if (centerIndex_ < models_.size()) {
    if (auto block = callBackForModel) block(models_[centerIndex_]);
  }
}

void AdView::scrollViewWillBeginDragging(uikit::ScrollView&) { stopTimer(); }

// Restarts while the page may still be gliding; pageChanged() then pushes the next move back.
void AdView::scrollViewDidEndDragging(uikit::ScrollView&, bool) { setUpTime(); }

void AdView::scrollViewDidEndDecelerating(uikit::ScrollView&) { pageChanged(); }

void AdView::scrollViewDidEndScrollingAnimation(uikit::ScrollView&) { pageChanged(); }

void AdView::willMoveToSuperview(uikit::View* newSuperview) {
  if (newSuperview) {
    setUpTime();
  } else {
    stopTimer();
  }
}

void AdView::pageChanged() {
  const size_t n = images_.size();
  const double w = frame().width();
  double x = scrollView_->contentOffset().x;
  // An offset past the middle counts as a full step right: with w = 320, 480 is taken as 640.
  // Offsets between 0 and w are not rounded and change nothing.
  if (x > w && x < 3 * w) x = 2 * w;
  if (x == w || n == 0) return;
  if (x == 2 * w) {
    leftIndex_ = (leftIndex_ + 1) % n;
    centerIndex_ = (centerIndex_ + 1) % n;
    rightIndex_ = (rightIndex_ + 1) % n;
  } else if (x <= 0) {
    // n is added first because the indices are unsigned: with four images, 0 becomes (0 + 4 - 1) %
    // 4 = 3.
    leftIndex_ = (leftIndex_ + n - 1) % n;
    centerIndex_ = (centerIndex_ + n - 1) % n;
    rightIndex_ = (rightIndex_ + n - 1) % n;
  } else {
    return;
  }
  fillPages();
  if (pageControl_) pageControl_->currentPage = static_cast<int>(centerIndex_);
  showCaption();
  // Must follow fillPages(): the middle view now holds the image just scrolled to, so the jump
  // back does not show.
  scrollView_->setContentOffset({w, 0}, false);
  // After a swipe the new image gets a full interval; after a timed move the repeating timer
  // already gives it one.
  if (!isTimeUp_ && timer_) timer_->setNextFireIn(adMoveTime);
  isTimeUp_ = false;
}

}  // namespace qf::ui
