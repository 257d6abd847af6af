/*
 * Shows one product page that is rebuilt from each loaded model. netWorkRequestServer fetches the
 * product by display code and hands it to refrshUIWithModle, which replaces the scroll view and
 * its sections; the buy button is made once in viewDidLoad and stays across reloads. The three
 * sections lie at the same spot under the tab bar, so btnClick switches them by hiding two and
 * fitting the scroll range to the third. secondsCount_ is shared by the reload, the one-second
 * timer and the back button, and a value of zero or less means that no countdown is due.
 */
#include "features/wealth/ZQRCurrentFinancialVC.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "features/wealth/ProductTime.h"
#include "features/wealth/ZQRCurrentDetailsVC.h"
#include "features/wealth/html/ProductHtml.h"
#include "network/NSStringCommon.h"
#include "network/ZQRNetworkClient.h"
#include "network/ZQRNetworkStatePresenter.h"
#include "platform/runtime/ClassRegistry.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"
#include "platform/ui/ViewAnimation.h"
#include "session/SafeHandle.h"
#include "shell/services/ZQRStatistic.h"
#include "ui/categories/UILabelProperties.h"

namespace qf::wealth {
namespace {

using uikit::Color;
using uikit::Rect;

// Runs during static initialization, so the page can be created by name before other code has
// mentioned the type. The constant exists for that side effect, hence maybe_unused.
[[maybe_unused]] const bool registeredZQRCurrentFinancialVC =
    platform::ClassRegistry::shared().registerType<ZQRCurrentFinancialVC, uikit::ViewController>(
        "ZQRCurrentFinancialVC", "ZQRMyNavigationBarViewController");

const Color kCurrentPageGrey = Color::rgb(243, 243, 243);

}  // namespace

ZQRCurrentFinancialVC::ZQRCurrentFinancialVC() = default;

ZQRCurrentFinancialVC::~ZQRCurrentFinancialVC() {
  // The timer callback holds the page weakly, so the page can go away while the timer is still
  // scheduled. Invalidating it here avoids one more firing.
  if (countdown_) countdown_->invalidate();
}

std::shared_ptr<ZQRCurrentFinancialVC> ZQRCurrentFinancialVC::self() {
  return std::static_pointer_cast<ZQRCurrentFinancialVC>(sharedController());
}

void ZQRCurrentFinancialVC::viewDidLoad() {
  ZQRMyNavigationBarViewController::viewDidLoad();
  // Starting heights until a product arrives. refrshUIWithModle then settles the comparison and
  // agreement heights, and the description height waits for its web view to load.
  headHeight = 160;
  compareHeight = 250;
  oneHeight = 325;
  twoHeight = 0;
  threeHeight = 0;
  const double w = uikit::Screen::width();
  const double h = uikit::Screen::height();
  view()->backgroundColor = kCurrentPageGrey;
  btnBuyButton = std::make_shared<ui::ZQRButton>(Rect{0, h - 50, w, 50});
  btnBuyButton->buttonType_blue();
  btnBuyButton->noneCorners();
  btnBuyButton->setTitle("立即购买");
  // Nothing to buy until a product has loaded.
  btnBuyButton->setEnabled(false);
  // The page owns the button and the button holds this action, so a strong capture would form a
  // cycle and keep the page alive.
  std::weak_ptr<ZQRCurrentFinancialVC> weak = self();
  btnBuyButton->addAction(
      [weak](uikit::Control&) {
        if (auto page = weak.lock()) page->btnBuy();
      },
      uikit::TouchUpInside);
  view()->addSubview(btnBuyButton);
  netWorkRequestServer();
}

void ZQRCurrentFinancialVC::netWorkRequestServer() {
  // The display code has to be set before the view loads. With an empty one no request goes out
  // and the button stays disabled.
  if (displayCode_.empty()) return;
  auto presenter = network::ZQRNetworkStatePresenter::initWithDefaultViews(view());
  std::weak_ptr<ZQRCurrentFinancialVC> weak = self();
  network::ZQRNetworkClient::fetchProjectCurrentDetail(
      displayCode_, presenter,
      [weak](bool success, std::shared_ptr<model::ZQRNetworkModel> object) {
        // The page may have been closed before the reply comes, and the cast gives null for a
        // missing or different model. In these cases the page keeps what it shows.
        auto page = weak.lock();
        auto product = std::dynamic_pointer_cast<ZQRProjecCurrentModel>(object);
        if (!page || !success || !product) return;
        page->refrshUIWithModle(product);
      },
      model::ZQRModelClass::of<ZQRProjecCurrentModel>("ZQRProjecCurrentModel"));
}

// Rebuilds the scroll content from the model, so it can run again after a reload. The heights are
// settled first because the positions below are computed from them.
void ZQRCurrentFinancialVC::refrshUIWithModle(const std::shared_ptr<ZQRProjecCurrentModel>& model) {
  if (!model) return;
  model_ = model;
  setTitle(model->projectName.empty() ? kDefaultTitle : model->projectName);
  compareHeight = model->compareYield ? 250 : 0;
  // Forgets the height measured for an earlier description; webViewDidFinishLoad sets it again for
  // the new web view.
  twoHeight = 0;
  const double w = uikit::Screen::width();
  const double h = uikit::Screen::height();
  // The tab bar starts 10 points below the comparison and the sections 44 points below that. With
  // a comparison this gives 160 + 250 + 54 = 464, without one 160 + 0 + 54 = 214.
  const double sectionsY = headHeight + compareHeight + 54;

  // Dropping the old scroll view takes its whole content along, so a reload doesn't stack a second
  // page over the first.
  if (mScrollView) mScrollView->removeFromSuperview();
  mScrollView = std::make_shared<uikit::ScrollView>(Rect{0, 64, w, h - 64 - 50});
  mScrollView->backgroundColor = kCurrentPageGrey;
  mScrollView->showsVerticalScrollIndicator = false;
  double contentHeight = sectionsY + oneHeight;
  // Short content is made 5 points taller than the frame so that it can still be scrolled. On a
  // 667-point screen the frame is 553 high; without a comparison the content is 214 + 325 = 539,
  // so it becomes 558.
  if (contentHeight < mScrollView->frame().size.height) contentHeight = mScrollView->frame().size.height + 5;
  mScrollView->setContentSize({w, contentHeight});
  // Fills the space a pull-down uncovers above the header.
  auto pullFill = std::make_shared<uikit::Layer>();
  pullFill->frame = Rect{0, -h, w, h};
  pullFill->backgroundColor = Color::rgb(17, 123, 206);
  mScrollView->layer()->addSublayer(pullFill);
  // Index 0 puts the content beneath the buy button and the other views already on the page.
  view()->insertSubview(mScrollView, 0);

  headView = ZQRCurrentHeadView::loadFromLayout();
  headView->setFrame({0, 0, w, headHeight});
  // Rates of "3.5" and "4.2" read "3.5%~4.2%".
  uikit::currencyYieldAttributedString(*headView->labelEarnings,
                                         model->minAnnualRate + "%~" + model->maxAnnualRate + "%",
                                         headView->labelEarnings->textColor, uikit::Font::system(16).name);
  std::string minimum = model->minPurchaseAmount ? std::to_string(*model->minPurchaseAmount) : "";
  headView->labelAbout->setText("灵活存取   收益稳健   " + network::moneyFormatTrimWithComma(minimum) + "元起投");
  mScrollView->addSubview(headView);

  // The buy button by the sale state.
  const int64_t buyFlag = model->buyFlag.value_or(0);
  // A flag of 1 opens the button and 2 means the sale has yet to start. Other values, a missing
  // flag included, show the product as sold out.
  if (buyFlag == 1) {
    // A timer left from an earlier load finds zero on its next tick and stops without touching the
    // button. The sold-out branch relies on the same.
    secondsCount_ = 0;
    btnBuyButton->setTitle("立即购买");
    btnBuyButton->setEnabled(true);
  } else if (buyFlag == 2) {
    // A positive earlier count means a countdown was under way; its timer simply goes on from the
    // new value, so it is started only when there was none.
    const int64_t previous = secondsCount_;
    secondsCount_ = secondsBetween(model->startTime, model->nowTime);
    if (secondsCount_ <= 0 && model->startTime && model->nowTime) {
      // The start has passed by the server's clock: nothing to count down,
      // and the button starts disabled, so it opens here. Without a start
      // time nothing says the sale has begun.
      stopCountdown();
      btnBuyButton->setTitle("立即购买");
      btnBuyButton->setEnabled(true);
    } else if (previous <= 0) {
      timeLabelUpDate();
    }
  } else {
    secondsCount_ = 0;
    btnBuyButton->setTitle("已售罄");
    btnBuyButton->setEnabled(false);
  }

  compareChart.reset();
  if (model->compareYield) {
    compareChart = std::make_shared<ui::ZQRCompareChartView>(Rect{0, 160, w, 250});
    // The chart gets a copy of the yield data, not a pointer into the model.
    compareChart->setModelYield(std::make_shared<ZQRCurrentCompareYieldInfo>(*model->compareYield));
    compareChart->createUI();
    mScrollView->addSubview(compareChart);
  }

  std::weak_ptr<ZQRCurrentFinancialVC> weak = self();
  tabs = current_sections::makeTabBar(headHeight + compareHeight + 10, [weak](int64_t tag) {
    if (auto page = weak.lock()) page->btnClick(tag);
  });
  mScrollView->addSubview(tabs.bar);
  // The new sections start with the ladder visible and the other two hidden, so the recorded tab
  // must return to 10 even if another was open before the reload.
  shownTab_ = 10;

  ladder = current_sections::makeLadder(Rect{0, sectionsY, w, oneHeight}, 50, model, true, [weak] {
    if (auto page = weak.lock()) page->btnClickdEduction();
  });
  mScrollView->addSubview(ladder.scroll);

  // The height of 100 is provisional; webViewDidFinishLoad replaces it with the measured one.
  webViewInfor = web::ZQRWebView::initWithFrame(Rect{0, sectionsY, w, 100}, false);
  webViewInfor->setScalesPageToFit(true);
  webViewInfor->backgroundColor = Color::white();
  webViewInfor->hidden = true;
  // Set before the HTML is loaded, so that the finish call that measures the content has a
  // receiver.
  webViewInfor->setDelegate(std::static_pointer_cast<web::ZQRWebViewDelegate>(self()));
  webViewInfor->loadHTMLString(ProductHtml::pageForDescription(model->desc), "");
  mScrollView->addSubview(webViewInfor);

  threeView = std::make_shared<uikit::View>(Rect{0, sectionsY, w, h - 44});
  threeView->backgroundColor = kCurrentPageGrey;
  double rows = current_sections::addAgreementRows(*threeView, model->projectContracts, [weak](size_t index) {
    if (auto page = weak.lock()) page->openAgreent(index);
  });
  // Rows shorter than the ladder section are padded: 120 becomes 325, while 400 stays 400. With no
  // rows the view keeps its first height, and threeHeight is read back afterwards to cover both
  // cases.
  if (rows > 0) threeView->setFrame({0, sectionsY, w, std::max(rows, 325.0)});
  threeHeight = threeView->frame().size.height;
  threeView->hidden = true;
  mScrollView->addSubview(threeView);
}

// Tag 10 and unknown tags get the ladder's height. The description's is 0 until its web view has
// been measured.
double ZQRCurrentFinancialVC::sectionHeight(int64_t tag) const {
  if (tag == 11) return twoHeight;
  if (tag == 12) return threeHeight;
  return oneHeight;
}

// Fits the scroll range to one section and keeps the width. With a comparison and the ladder this
// is 160 + 250 + 54 + 325 = 789.
void ZQRCurrentFinancialVC::setContentHeight(double section) {
  if (!mScrollView) return;
  mScrollView->setContentSize({mScrollView->contentSize().width, headHeight + compareHeight + 54 + section});
}

void ZQRCurrentFinancialVC::btnClick(int64_t tag) {
  // The sections are created together with the scroll view, so this check also guards the pointers
  // used below.
  if (tag < 10 || tag > 12 || !mScrollView) return;
  current_sections::selectTab(tabs, tag);
  shownTab_ = tag;
  ladder.scroll->hidden = tag != 10;
  webViewInfor->hidden = tag != 11;
  threeView->hidden = tag != 12;
  shell::ZQRStatistic::zqr_exposeName(current_sections::exposureForTab(tag));
  const double w = uikit::Screen::width();
  std::weak_ptr<ZQRCurrentFinancialVC> weak = self();
  auto underline = tabs.underline;
  uikit::ViewAnimation::animate(
      0.3,
      [underline, tag, w] {
        // Each tab is a third of the width: on a 375-point screen tag 11 moves the underline to
        // 125.
        if (underline) underline->frame.origin.x = static_cast<double>(tag - 10) * w / 3;
      },
      [weak, tag](bool) {
        auto page = weak.lock();
        // Another tab may have been chosen during the 0.3 seconds; the older animation must not
        // then apply its own section's height.
        if (page && page->shownTab_ == tag) page->setContentHeight(page->sectionHeight(tag));
      });
}

void ZQRCurrentFinancialVC::btnClickdEduction() {
  if (model_) current_sections::openDeduction(sharedController(), model_->deduceExplain);
}

void ZQRCurrentFinancialVC::openAgreent(size_t index) {
  // A row's index is checked against the current contracts, so a missing list or an index past its
  // end opens nothing.
  if (!model_ || !model_->projectContracts || index >= model_->projectContracts->size()) return;
  current_sections::openContract(sharedController(), (*model_->projectContracts)[index]);
}

void ZQRCurrentFinancialVC::webViewDidFinishLoad(web::ZQRWebView& webView) {
  // The outer scroll view moves the whole page, so the web view is stretched to its full content
  // instead of scrolling by itself.
  webView.scrollViewEnabled(false);
  std::weak_ptr<ZQRCurrentFinancialVC> weak = self();
  std::weak_ptr<web::ZQRWebView> weakView = std::static_pointer_cast<web::ZQRWebView>(webView.sharedView());
  webView.evaluateJavaScript("document.body.offsetHeight", [weak, weakView](const std::string& result) {
    auto page = weak.lock();
    auto view = weakView.lock();
    // A view replaced by a rebuild no longer sizes the section.
    if (!page || !view || view != page->webViewInfor) return;
    char* end = nullptr;
    double value = std::strtod(result.c_str(), &end);
    // Text without a leading number, as well as NaN or infinity, counts as 0. A result of "812"
    // gives a height of 827, and "null" gives 15.
    if (end == result.c_str() || !std::isfinite(value)) value = 0;
    page->twoHeight = static_cast<double>(static_cast<float>(value)) + 15;
    auto frame = view->frame();
    view->setFrame({frame.origin.x, frame.origin.y, frame.size.width, page->twoHeight});
    // On another tab just the height is stored, and btnClick applies it when the description is
    // opened.
    if (page->shownTab_ == 11) page->setContentHeight(page->twoHeight);
  });
}

// Reports the click, gives the gate the product's risk data and opens the purchase page once the
// gate lets the user through. The report prefers the product's own display code and falls back to
// the one set by the opener.
void ZQRCurrentFinancialVC::btnBuy() {
  std::string displayCode = model_ && !model_->displayCode.empty() ? model_->displayCode : displayCode_;
  shell::ZQRStatistic::zqr_clickName("ZQRCurrentFinancialVC_buyClick", std::nullopt,
                                     {{"displaycode", displayCode},
                                      {"projectcode", model_ ? model_->projectCode : ""},
                                      {"vendorcode", model_ ? model_->venderCode : ""}});
  auto gate = session::SafeHandle::share();
  // A missing rank or flag is passed as JSON null instead of being skipped, which keeps it
  // distinct from a real 0.
  gate->setProductLevel(model_ && model_->riskRank ? nlohmann::json(*model_->riskRank) : nlohmann::json());
  gate->setRiskFlag(model_ && model_->riskFlag ? nlohmann::json(*model_->riskFlag) : nlohmann::json());
  gate->clearKeyBoardShowing();
  // Held strongly on purpose, unlike in the other callbacks: the page's model and navigation
  // controller are needed when the gate answers.
  auto page = self();
  session::SafeHandle::presentWithStep(0, [page](int kind, const nlohmann::json&) {
    if (kind != 1) return;
    // Created by name, which spares this page a dependency on the purchase page's type. The inputs
    // are handed over through interfaces, and one that the page doesn't implement is skipped.
    auto purchase = platform::ClassRegistry::shared().create<uikit::ViewController>(kPurchasePageName);
    if (!purchase) return;
    purchase->setTitle("购买");
    purchase->hidesBottomBarWhenPushed = true;
    if (auto input = std::dynamic_pointer_cast<shell::ZQRCurrentProductInput>(purchase)) input->setModel(page->model_);
    if (auto input = std::dynamic_pointer_cast<shell::ZQRDisplayCodeInput>(purchase))
      input->setDisplayCode(page->displayCode_);
    if (auto nav = page->navigationController()) nav->push(purchase, true);
  });
}

void ZQRCurrentFinancialVC::gotoInfor(int64_t tag) {
  static const char* const kClicks[3][2] = {
      {"IdCurrentFinancial_LadderYieldsClick", "IdCurrentFinancialDetails_LadderYieldsShow"},
      {"IdCurrentFinancial_ProjectDetailsClick", "IdCurrentFinancialDetails_ProjectDetailsShow"},
      {"IdCurrentFinancial_TheAgreementClick", "IdCurrentFinancialDetails_TheAgreementShow"}};
  auto details = std::make_shared<ZQRCurrentDetailsVC>();
  details->hidesBottomBarWhenPushed = true;
  details->setDisplayCode(model_ ? model_->displayCode : "");
  // A tag of 40 gives 3, which has no click name and so isn't reported; the details page still
  // opens and reads 3 as 0.
  const int64_t which = tag / 10 - 1;
  details->setWhichTag(which);
  if (which >= 0 && which < 3) shell::ZQRStatistic::zqr_clickName(kClicks[which][0], std::string(kClicks[which][1]));
  details->setModel(model_);
  if (auto nav = navigationController()) nav->push(details, true);
}

void ZQRCurrentFinancialVC::timeLabelUpDate() {
  if (countdown_ && countdown_->isValid()) return;
  if (secondsCount_ <= 0) return;
  // Ticks once right away so the time shows without a second's delay: a count of 3661 first reads
  // 01:01:00.
  tick();
  // A count of 1 is used up by that first tick, which has already opened the button, so no timer
  // is needed.
  if (secondsCount_ <= 0) return;
  std::weak_ptr<ZQRCurrentFinancialVC> weak = self();
  countdown_ = platform::RunLoop::main().scheduleTimer(1.0, true, [weak](platform::Timer& timer) {
    auto page = weak.lock();
    if (!page) {
      timer.invalidate();
      return;
    }
    page->tick();
  });
}

// Takes one second off the count and shows the rest. On reaching zero it opens the button and ends
// the timer.
void ZQRCurrentFinancialVC::tick() {
  if (secondsCount_ <= 0) {
    stopCountdown();
    return;
  }
  --secondsCount_;
  if (secondsCount_ < 1) {
    btnBuyButton->setTitle("立即购买");
    btnBuyButton->setEnabled(true);
    stopCountdown();
    return;
  }
  btnBuyButton->setTitle(getRemainingFormateHourScoreSeconds());
  btnBuyButton->setEnabled(false);
}

void ZQRCurrentFinancialVC::stopCountdown() {
  if (countdown_) countdown_->invalidate();
  // Clearing the pointer as well lets timeLabelUpDate start a new countdown later.
  countdown_.reset();
}

// Splits the count into two-digit hours, minutes and seconds: 7325 gives 02:02:05 after the
// prefix.
std::string ZQRCurrentFinancialVC::getRemainingFormateHourScoreSeconds() const {
  const int64_t n = secondsCount_;
  char buf[64];
  std::snprintf(buf, sizeof buf, "%s%02lld:%02lld:%02lld", "距离开始 ", static_cast<long long>((n % 86400) / 3600),
                static_cast<long long>((n % 3600) / 60), static_cast<long long>(n % 60));
  return buf;
}

// Ends the countdown before the base class handles the tap, so a page that is still held elsewhere
// doesn't go on ticking.
void ZQRCurrentFinancialVC::navigationBackButtonAction(uikit::Control* sender) {
  secondsCount_ = 0;
  stopCountdown();
  ZQRMyNavigationBarViewController::navigationBackButtonAction(sender);
}

}  // namespace qf::wealth
