/*
 * Builds a row of full-screen guide pages in a paging scroll view, with a page control beneath and
 * a button on the last page. Scrolling updates the control through scrollViewDidScroll, and using
 * the control scrolls the pages through pageChanged. Tapping the button reaches the delegate
 * through endView.
 */
#include "shell/startup/ZQRStartUpGuideView.h"

#include <cmath>

#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Screen.h"

namespace qf::shell {

std::shared_ptr<ZQRStartUpGuideView> ZQRStartUpGuideView::make(const uikit::Rect& frame) {
  auto view = std::make_shared<ZQRStartUpGuideView>(frame);
  view->awakeFromNib();
  return view;
}

// The casts cut off any fraction: a screen of 375 by 667 points gives "-375x667".
std::string ZQRStartUpGuideView::makeArrayImagesSuffix() {
  return "-" + std::to_string(static_cast<int>(uikit::Screen::width())) + "x" +
         std::to_string(static_cast<int>(uikit::Screen::height()));
}

void ZQRStartUpGuideView::awakeFromNib() {
  auto self = std::static_pointer_cast<ZQRStartUpGuideView>(shared_from_this());
  double width = uikit::Screen::width();
  double height = uikit::Screen::height();
  // The scroll view takes this view's bounds while the pages take the screen size, so paging lines
  // up only when the frame is as wide as the screen.
  scrollView_ = std::make_shared<uikit::ScrollView>(bounds());
  scrollView_->pagingEnabled = true;
  scrollView_->bounces = false;
  scrollView_->showsHorizontalScrollIndicator = false;
  scrollView_->setScrollDelegate(self);
  addSubview(scrollView_);
  pageControl_ = std::make_shared<uikit::PageControl>(uikit::Rect{0, height - 40, width, 20});
  pageControl_->numberOfPages = kPages;
  pageControl_->addTarget<ZQRStartUpGuideView>(self, [](ZQRStartUpGuideView& v, uikit::Control&) { v.pageChanged(); },
                                               uikit::ValueChanged);
  addSubview(pageControl_);

  const std::string suffix = makeArrayImagesSuffix();
  for (int i = 0; i < kPages; ++i) {
    // Image names count from 1, so the first page on a 375 by 667 screen loads
    // "Default01-375x667".
    auto page = std::make_shared<uikit::ImageView>(uikit::Rect{i * width, 0, width, height},
                                                   uikit::Image::named("Default0" + std::to_string(i + 1) + suffix));
    scrollView_->addSubview(page);
    // Only the last page gets past this line and receives the button.
    if (i + 1 < kPages) continue;
    page->userInteractionEnabled = true;
    // A transparent hit area over the button the image draws.
    double w = width * 140 / 375;
    double top = height - width * 130 / 375;
    if (width <= 568) top -= 8;
    // On a width of 375 the area is 140 by 44 points and starts 117.5 points from the left edge.
    welcomeButton_ = std::make_shared<uikit::Button>(uikit::Rect{(width - w) / 2, top, w, w * 11 / 35});
    welcomeButton_->accessibilityIdentifier = "welcome_button";
    welcomeButton_->addTarget<ZQRStartUpGuideView>(self, [](ZQRStartUpGuideView& v, uikit::Control&) { v.endView(); },
                                                   uikit::TouchUpInside);
    page->addSubview(welcomeButton_);
  }
  scrollView_->setContentSize({width * kPages, height});
}

void ZQRStartUpGuideView::scrollViewDidScroll(uikit::ScrollView& scrollView) {
  double width = scrollView.bounds().size.width;
  // Guards the division below while the scroll view has no width.
  if (width <= 0) return;
  // Rounds to the nearest page, so the dot changes halfway: at a width of 375 an offset of 187 is
  // still page 0, and 188 is page 1.
  pageControl_->currentPage = static_cast<int>(std::floor(scrollView.contentOffset().x / width + 0.5));
}

void ZQRStartUpGuideView::pageChanged() {
  uikit::Size size = scrollView_->bounds().size;
  // Page 2 at a width of 375 asks for the rectangle starting at x = 750.
  scrollView_->scrollRectToVisible({size.width * pageControl_->currentPage, 0, size.width, size.height}, true);
}

void ZQRStartUpGuideView::endView() {
  if (auto d = delegate.lock()) d->guideViewFinished();
}

}  // namespace qf::shell
