/*
 * Shows the current-deposit product's details as three side-by-side pages under a tab bar: the
 * ladder, the web description and the agreements. The product is either handed in beforehand or
 * fetched, and both ways meet in updateModel, which stores it and rebuilds the interface. Tab taps
 * and finished swipes both end in btnClick, which keeps the selected tab, underline, page offset
 * and exposure report in step. Callbacks hold the page weakly, so a late reply or tap does nothing
 * once it is gone.
 */
#include "features/wealth/ZQRCurrentDetailsVC.h"

#include "features/wealth/html/ProductHtml.h"
#include "network/ZQRNetworkClient.h"
#include "network/ZQRNetworkStatePresenter.h"
#include "platform/ui/Screen.h"
#include "shell/services/ZQRStatistic.h"

namespace qf::wealth {
namespace {

using uikit::Color;
using uikit::Rect;

const Color kDetailsPageGrey = Color::rgb(243, 243, 243);

}  // namespace

void ZQRCurrentDetailsVC::viewDidLoad() {
  ZQRBaseViewController::viewDidLoad();
  configNavTitle("珂珂高详情");
  // A product already supplied saves the request.
  if (model_) {
    updateModel(model_);
    return;
  }
  request();
}

void ZQRCurrentDetailsVC::request() {
  auto presenter = network::ZQRNetworkStatePresenter::initWithDefaultViews(view());
  std::weak_ptr<ZQRCurrentDetailsVC> weak = self();
  network::ZQRNetworkClient::fetchProjectCurrentDetail(
      displayCode_.empty() ? kDefaultDisplayCode : displayCode_, presenter,
      [weak](bool success, std::shared_ptr<model::ZQRNetworkModel> object) {
        auto page = weak.lock();
        auto product = std::dynamic_pointer_cast<ZQRProjecCurrentModel>(object);
        // On failure, or with a reply of another type, no interface is built here.
        if (page && success && product) page->updateModel(product);
      },
      model::ZQRModelClass::of<ZQRProjecCurrentModel>("ZQRProjecCurrentModel"));
}

void ZQRCurrentDetailsVC::updateModel(const std::shared_ptr<ZQRProjecCurrentModel>& model) {
  if (!model) return;
  // Must be stored before createUI, which reads the model without checking it.
  mModel_ = model;
  createUI();
}

void ZQRCurrentDetailsVC::createUI() {
  const double w = uikit::Screen::width();
  const double h = uikit::Screen::height();
  std::weak_ptr<ZQRCurrentDetailsVC> weak = self();
  // A later model builds everything anew, so the old bar and pager are taken out first or they
  // would pile up.
  if (tabs.bar) tabs.bar->removeFromSuperview();
  if (mScrollView) mScrollView->removeFromSuperview();
  tabs = current_sections::makeTabBar(0, [weak](int64_t tag) {
    if (auto page = weak.lock()) page->btnClick(tag);
  });
  view()->addSubview(tabs.bar);

  // The tab bar takes the top 44 pt; the pager fills the rest and is three screens wide, one per
  // tab.
  const double pageHeight = h - 44;
  mScrollView = std::make_shared<uikit::ScrollView>(Rect{0, 44, w, pageHeight});
  mScrollView->setScrollDelegate(std::static_pointer_cast<uikit::ScrollView::Delegate>(self()));
  mScrollView->setContentSize({3 * w, pageHeight});
  mScrollView->pagingEnabled = true;
  mScrollView->showsHorizontalScrollIndicator = false;
  mScrollView->showsVerticalScrollIndicator = false;
  mScrollView->bounces = false;
  mScrollView->backgroundColor = kDetailsPageGrey;
  view()->addSubview(mScrollView);

  // The pager's charts are unbounded: every bar takes the full height.
  ladder = current_sections::makeLadder(Rect{0, 0, w, pageHeight}, 60, mModel_, false, [weak] {
    if (auto page = weak.lock()) page->btnClickdEduction();
  });
  mScrollView->addSubview(ladder.scroll);

  webView = web::ZQRWebView::initWithFrame(Rect{w, 0, w, pageHeight - 44});
  webView->setScalesPageToFit(true);
  webView->backgroundColor = Color::white();
  webView->loadHTMLString(ProductHtml::pageForDescription(mModel_->desc), "");
  mScrollView->addSubview(webView);

  agreements = std::make_shared<uikit::ScrollView>(Rect{2 * w, 0, w, pageHeight});
  agreements->showsVerticalScrollIndicator = false;
  agreements->showsHorizontalScrollIndicator = false;
  // The rows report their total height, which becomes the scrollable height. Each row passes back
  // its index into the model's contracts.
  double rows = current_sections::addAgreementRows(*agreements, mModel_->projectContracts, [weak](size_t index) {
    if (auto page = weak.lock()) page->openAgreent(index);
  });
  agreements->setContentSize({w, rows});
  mScrollView->addSubview(agreements);

  const int64_t which = whichTag();
  const int64_t tag = current_sections::kFirstTabTag + which;
  // The first page is already at offset 0, so only its exposure is reported. Another starting tab
  // also moves the underline and jumps there without animation.
  if (which == 0) {
    shell::ZQRStatistic::zqr_exposeName(current_sections::exposureForTab(tag));
    return;
  }
  current_sections::selectTab(tabs, tag);
  tabs.underline->frame.origin.x = static_cast<double>(which) * w / 3;
  shell::ZQRStatistic::zqr_exposeName(current_sections::exposureForTab(tag));
  mScrollView->setContentOffset({static_cast<double>(which) * w, 0}, false);
}

void ZQRCurrentDetailsVC::btnClick(int64_t tag) {
  // Tags 10 to 12 map to pages 0 to 2. At a width of 375, tag 11 puts the underline at 125 and the
  // pager at 375.
  if (tag < 10 || tag > 12 || !mScrollView) return;
  const double w = uikit::Screen::width();
  current_sections::selectTab(tabs, tag);
  shell::ZQRStatistic::zqr_exposeName(current_sections::exposureForTab(tag));
  tabs.underline->frame.origin.x = static_cast<double>(tag - 10) * w / 3;
  mScrollView->setContentOffset({static_cast<double>(tag - 10) * w, 0}, true);
}

void ZQRCurrentDetailsVC::scrollViewDidEndDecelerating(uikit::ScrollView& scrollView) {
  // Ignores scroll views other than the pager, whose offsets say nothing about the current tab.
  if (&scrollView != mScrollView.get()) return;
  const auto width = static_cast<int64_t>(uikit::Screen::width());
  // Guards the division below, which turns the offset into a page: 750 / 375 is 2, the agreements.
  if (width <= 0) return;
  const auto x = static_cast<int64_t>(scrollView.contentOffset().x);
  btnClick(current_sections::kFirstTabTag + x / width);
}

void ZQRCurrentDetailsVC::btnClickdEduction() {
  if (mModel_) current_sections::openDeduction(sharedController(), mModel_->deduceExplain);
}

void ZQRCurrentDetailsVC::openAgreent(size_t index) {
  // The index is checked against the current model at tap time, since the contracts are optional
  // and the model can be replaced.
  if (!mModel_ || !mModel_->projectContracts || index >= mModel_->projectContracts->size()) return;
  current_sections::openContract(sharedController(), (*mModel_->projectContracts)[index]);
}

}  // namespace qf::wealth
