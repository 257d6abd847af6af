/*
 * Shows the confirmation step of a purchase, orders and pays for the product, and prepares the
 * page that reports the outcome. A showViewWith overload has to hand over the data before the view
 * loads, because viewDidLoad builds the views and then copies that data into them once. The
 * confirm button passes amount and promotion to the pay order manager, whose callbacks either end
 * the loading state or lead to showStatueView. That method picks the result page from the status
 * and from the payStyle set by the overload. The order callbacks hold this page weakly, and the
 * result buttons hold the navigation stack weakly instead of the page.
 */
#include "features/buy/ZQRInvestmentStepTwoViewController.h"

#include "features/buy/ZQRNomoalPayResultsViewController.h"
#include "features/buy/ZQRPayOrderManager.h"
#include "features/buy/ZQRPayTrantsManager.h"
#include "features/buy/ZQRSuccessPayResultViewController.h"
#include "foundation/DateText.h"
#include "network/NSNumberAmount.h"
#include "network/NSStringCommon.h"
#include "platform/runtime/ClassRegistry.h"
#include "platform/runtime/NotificationCenter.h"
#include "platform/runtime/RunLoop.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/Screen.h"
#include "session/WebContainer.h"
#include "shell/services/ZQRStatistic.h"
#include "shell/startup/ZQRMainViewController.h"
#include "ui/ZQRButton.h"

namespace qf::buy {

using foundation::DateText;
using nlohmann::json;
using uikit::Color;
using uikit::Rect;

namespace {

// Runs during static initialisation, so the class can be found by name before any page is opened.
// The bool exists only to give the call a place to run.
[[maybe_unused]] const bool registeredZQRInvestmentStepTwoViewController =
    platform::ClassRegistry::shared().registerType<ZQRInvestmentStepTwoViewController, uikit::ViewController>(
        ZQRInvestmentStepTwoViewController::kClassName, "ZQRBaseViewController");
// The comma expression discards the result of registerLayout and yields true, which lets a plain
// call initialise a constant. viewDidLoad later loads the layout under the same class name.
[[maybe_unused]] const bool layoutRegisteredZQRInvestmentStepTwoViewController =
    (uikit::LayoutResources::registerLayout(ZQRInvestmentStepTwoViewController::kClassName,
                                            &ZQRInvestmentStepTwoViewController::buildLayout),
     true);

// Used both to parse the wallet's processTime and to format the time shown, so the two must stay
// in step.
const char* const kModelDate = "yyyy-MM-dd HH:mm:ss";
constexpr double kCaptionWidth = 100;

// A missing date gives an empty string, so the label stays blank and callers need no check of
// their own.
std::string dayText(const std::optional<foundation::Date>& date, const char* pattern) {
  return date ? DateText::format(*date, pattern, DateText::Regime::Fixed) : std::string();
}

// Prefers the class name of the page that getPopVCWithActionType finds for the continue action,
// and falls back to the name registered for that action. The result can be empty and is used for
// the click statistics.
std::optional<std::string> continuePageName() {
  auto& registry = ZQRPayTrantsManager::sharePayTrantsManager();
  if (auto page = registry.getPopVCWithActionType(ZQRPayTrantsManager::kContinue)) return page->className();
  return registry.getVCNameWithActionType(ZQRPayTrantsManager::kContinue);
}

// Looks up the top page at the moment of the tap, since the stack may have changed after the
// result page was built. Does nothing when the stack is gone or empty.
void returnToContinuePage(const std::weak_ptr<uikit::NavigationController>& stack) {
  auto nav = stack.lock();
  auto top = nav ? nav->topViewController() : nullptr;
  if (top) popViewControllWithActionType(*top, ZQRPayTrantsManager::kContinue);
}

}  // namespace

std::shared_ptr<ZQRInvestmentStepTwoViewController> ZQRInvestmentStepTwoViewController::self() {
  return std::static_pointer_cast<ZQRInvestmentStepTwoViewController>(sharedController());
}

// The other two overloads end up here, so this one resets all the purchase state: a reserve code
// left from an earlier call is cleared, and payStyle goes back to the buy page's.
void ZQRInvestmentStepTwoViewController::showViewWith(std::shared_ptr<ZQRProjectBuyPageModel> model,
                                                      int64_t purchaseAmount,
                                                      std::optional<ZQRPromotionModel> promotionInfo) {
  projectBuyPageModel_ = std::move(model);
  purchaseAmount_ = purchaseAmount;
  // Only a promotion with an id is one.
  if (promotionInfo && (!promotionInfo->promotionId || promotionInfo->promotionId->empty())) promotionInfo.reset();
  // From here on a promotion that is present has a non-empty id. confirmBtnClick relies on this
  // when it dereferences promotionId without a check.
  promotion_ = std::move(promotionInfo);
  reserveCode_.clear();
  payStyle = kPayStyleBuyPage;
}

void ZQRInvestmentStepTwoViewController::showViewWith(std::shared_ptr<ZQRProjectBuyPageModel> model,
                                                      int64_t purchaseAmount) {
  // The type is spelled out to choose the promotion overload; a bare {} would fit the reserve code
  // overload as well. payStyle must be set after this call, which writes kPayStyleBuyPage.
  showViewWith(std::move(model), purchaseAmount, std::optional<ZQRPromotionModel>());
  payStyle = kPayStyleOpener;
}

void ZQRInvestmentStepTwoViewController::showViewWith(std::shared_ptr<ZQRProjectBuyPageModel> model,
                                                      int64_t purchaseAmount, const std::string& reserveCode) {
  // Has to come before the assignment below, because the chained overloads clear reserveCode_.
  // payStyle stays kPayStyleOpener.
  showViewWith(std::move(model), purchaseAmount);
  reserveCode_ = reserveCode;
}

void ZQRInvestmentStepTwoViewController::viewDidLoad() {
  ZQRBaseViewController::viewDidLoad();
  configNavTitle("确认购买");
  hideHelpRightBtn(true);
  // Reaches buildLayout through the registered layout and creates the labels and buttons. fill
  // dereferences them, so it can only run afterwards.
  uikit::LayoutResources::load(kClassName, sharedController());
  fill();
}

// An owner of another class gets an empty load and no views. For this page, the top level objects
// are read after buildViews, once the subviews have been added.
uikit::LayoutLoad ZQRInvestmentStepTwoViewController::buildLayout(const std::shared_ptr<uikit::Responder>& owner) {
  uikit::LayoutLoad load;
  auto page = std::dynamic_pointer_cast<ZQRInvestmentStepTwoViewController>(owner);
  if (!page) return load;
  page->buildViews();
  load.topLevelObjects = page->view()->subviews();
  load.connect("agreementLabel", page->agreementLabel);
  load.connect("couponView", page->couponView);
  load.connect("nextBtn", page->nextBtn);
  return load;
}

void ZQRInvestmentStepTwoViewController::buildViews() {
  const double width = uikit::Screen::width();
  auto label = [this](Rect frame) {
    auto l = std::make_shared<uikit::Label>(frame);
    l->font = uikit::Font::system(14);
    l->textColor = Color::rgb(51, 51, 51);
    view()->addSubview(l);
    return l;
  };
  // One row per figure: its caption on the left, the figure on the right, so
  // "90天" and "1,000" say which is the term and which the amount.
  auto row = [&](double y, const char* caption) {
    // Caption and figure share a line with 16 points of margin on both sides. On a screen 375 wide
    // the caption runs from 16 to 116, and the figure starts at 116 with width 243, ending at 359.
    auto name = label({16, y, kCaptionWidth, 20});
    name->textColor = Color::rgb(153, 153, 153);
    name->setText(caption);
    auto value = label({16 + kCaptionWidth, y, width - 32 - kCaptionWidth, 20});
    value->textAlignment = uikit::TextAlignment::Right;
    return value;
  };
  projectNameLabel = row(80, "项目名称");
  rateLabel = row(104, "预期年化");
  periodLabel = row(128, "理财期限");
  amountLabel = row(152, "购买金额(元)");
  valueDateLabel = row(176, "起息日");
  expiryDateLabel = row(200, "到期日");
  totalAmountLabel = row(224, "项目总额");

  couponView = std::make_shared<uikit::View>(Rect{0, 260, width, 44});
  couponView->hidden = true;
  // The frame is relative to couponView, where 12 points above and below centre the 20 point label
  // in 44. It goes into couponView, not the page's view, so hiding the row hides the text too.
  couponLabel = std::make_shared<uikit::Label>(Rect{16, 12, width - 32, 20});
  couponView->addSubview(couponLabel);
  view()->addSubview(couponView);

  auto page = self();
  agreementIcon = std::make_shared<uikit::Button>(Rect{16, 318, 20, 20});
  agreementIcon->accessibilityIdentifier = "agreementIcon";
  // Selected means the user withdrew the consent: the box shows unticked.
  agreementIcon->setImage(uikit::Image::named("agreement_focus"));
  agreementIcon->setImage(uikit::Image::named("agreement_normal"), uikit::Selected);
  agreementIcon->addTarget<ZQRInvestmentStepTwoViewController>(
      page, [](ZQRInvestmentStepTwoViewController& p, uikit::Control&) { p.afreementIconBtnClick(); },
      uikit::TouchUpInside);
  view()->addSubview(agreementIcon);
  agreementLabel = ui::ZQRSImplifyTextLink::initWithFrame({45, 318, width - 61, 40});
  agreementLabel->font = uikit::Font::system(12);
  agreementLabel->setText("本人已阅读相关协议且已理解上述内容，并承担相关风险。");
  agreementLabel->delegate = std::static_pointer_cast<ui::ZQRSImplifyTextLinkDelegate>(page);
  view()->addSubview(agreementLabel);

  nextBtn = std::make_shared<ui::ZQRButton>(Rect{16, 400, width - 32, 44});
  nextBtn->setTitle("确认购买");
  // The page's title says the same: scripts find the button by its name.
  nextBtn->accessibilityIdentifier = "nextBtn";
  nextBtn->addTarget<ZQRInvestmentStepTwoViewController>(
      page, [](ZQRInvestmentStepTwoViewController& p, uikit::Control&) { p.confirmBtnClick(); },
      uikit::TouchUpInside);
  view()->addSubview(nextBtn);
}

// Copies the handed-over data into the views. Without a page model or project the amount still
// shows, while the project's own figures stay blank.
void ZQRInvestmentStepTwoViewController::fill() {
  nextBtn->buttonType_blue();
  if (projectBuyPageModel_ && projectBuyPageModel_->projectContracts) {
    agreementText_ = ZQRAgreementText::make(*projectBuyPageModel_->projectContracts);
    // The width matches the label's frame: 45 points on the left and 16 on the right make 61.
    // Without contracts the label keeps the plain sentence set in buildViews.
    agreementText_.showIn(*agreementLabel, uikit::Screen::width() - 61);
  }
  // Stands in for a missing project so that fields can be read through p without null checks. It
  // must outlive p, which may refer to it.
  const wealth::ZQRProjectDetailModel empty;
  const auto& p = projectBuyPageModel_ && projectBuyPageModel_->projectVo ? *projectBuyPageModel_->projectVo : empty;
  // Keeps the units off when there is no project: the rate would otherwise read as a lone "%".
  const bool known = projectBuyPageModel_ && projectBuyPageModel_->projectVo;
  projectNameLabel->setText(p.projectName);
  rateLabel->setText(known ? p.userAnnualRate + "%" : "");
  periodLabel->setText(known && p.period ? std::to_string(*p.period) + "天" : "");
  // Fen and yuan both shown: 1,000.50 must not read as 1,000.
  amountLabel->setText(network::moneyFormatTrimWithComma(std::to_string(purchaseAmount_)));
  valueDateLabel->setText(dayText(p.dateOfValue, "yyyy年MM月dd日"));
  expiryDateLabel->setText(dayText(p.dateOfExpiry, "yyyy年MM月dd日"));
  totalAmountLabel->setText(known && p.totalAmount ? network::getAmoutWithWan(json(*p.totalAmount)) : "");
  nextBtn->setEnabled(true);
  if (promotion_ && promotion_->isSelected != 1) {
    couponView->hidden = false;
    couponLabel->setText(promotion_->prefValue.value_or("") + promotion_->unit.value_or("") + " " +
                         promotion_->name.value_or(""));
  }
}

void ZQRInvestmentStepTwoViewController::coreLabel(ui::ZQRSImplifyTextLink&, const std::string&,
                                                   uikit::TextRange range) {
  // The tapped range is looked up in the same agreementText_ that fill showed, so the label and
  // this object must be changed together. A range that matches no contract opens nothing.
  auto contract = agreementText_.contractAt(range);
  auto nav = navigationController();
  if (!contract || !nav) return;
  auto page = session::webContainer()->createWebViewWithUrl(contract->contractUrl, contract->contractName);
  if (page) nav->push(page, true);
}

void ZQRInvestmentStepTwoViewController::afreementIconBtnClick() {
  // The first tap selects the icon, which shows the box unticked and disables the purchase; the
  // second tap reverses both.
  agreementIcon->setSelected(!agreementIcon->selected());
  nextBtn->setEnabled(!agreementIcon->selected());
}

void ZQRInvestmentStepTwoViewController::confirmBtnClick() {
  shell::ZQRStatistic::zqr_clickName("FixedFinancialOrderAndBuyClick", "ZQRWalletExpose");
  nextBtn->showloadingView();
  // An id of "8" gives "promotion:8"; without a promotion the feature is an empty string.
  const std::string feature = promotion_ ? "promotion:" + *promotion_->promotionId : "";
  const wealth::ZQRProjectDetailModel empty;
  const auto& p = projectBuyPageModel_ && projectBuyPageModel_->projectVo ? *projectBuyPageModel_->projectVo : empty;
  std::weak_ptr<ZQRInvestmentStepTwoViewController> weak = self();
  // Serves two of the manager's callbacks. A success leaves the loading state on, since the
  // purchase goes on from there; a failure ends it so the user gets the button back.
  auto stopLoading = [weak](bool success, std::shared_ptr<model::ZQRNetworkModel>) {
    if (success) return;
    if (auto page = weak.lock()) page->nextBtn->endlodingView();
  };
  // The amount goes out as the whole number of fen it is stored in, so 1,000.50 yuan is sent as
  // "100050".
  ZQRPayOrderManager::make()->OrdAndPayProjectCode(
      p.projectCode, p.venderCode, kOrderType, std::to_string(purchaseAmount_), feature, self(), stopLoading,
      stopLoading,
      [weak](bool paid, std::shared_ptr<model::ZQRNetworkModel>) {
        auto page = weak.lock();
        if (page && paid) page->showStatueView(0, "");
      },
      [weak](const json& result, int64_t status) {
        auto page = weak.lock();
        if (!page) return;
        // Anything but an object becomes an empty one, so the lookups here and in showStatueView
        // simply find nothing.
        page->bankDic = result.is_object() ? result : json::object();
        std::string message;
        if (auto it = page->bankDic.find("error_message"); it != page->bankDic.end() && it->is_string()) {
          message = it->get<std::string>();
        }
        page->showStatueView(status, message);
      });
}

// Both the paid callback, with status 0 and no message, and the wallet's result callback end here.
// Status 0 builds the success page, and other values build the general result page.
void ZQRInvestmentStepTwoViewController::showStatueView(int64_t status, const std::string& errorMessage) {
  shell::ZQRStatistic::zqr_exposeName("ZQRWalletPayResultExpose");
  // The purchase is over: no way back to a page that would buy again.
  navigationItem().setLeftBarButtonItem(uikit::BarButtonItem::withCustomView(std::make_shared<uikit::Button>()));
  navigationItem().hidesBackButton = true;
  // With kPayStyleOpener the method stops here: the exposure has been recorded and the way back
  // removed, but no result page is built.
  if (payStyle != kPayStyleBuyPage) return;
  // The pay order manager takes this page off its stack once the wallet has
  // reported, so the buttons return from whatever page then tops that stack.
  std::weak_ptr<uikit::NavigationController> stack = navigationController();
  if (status == 0) {
    auto success = std::make_shared<ZQRSuccessPayResultViewController>();
    success->showBankDic(bankDic);
    // The current time is the fallback. It is replaced only when processTime is a string that
    // parses with kModelDate, so a missing or malformed value still leaves a time to show.
    std::string paidAt = DateText::format(platform::RunLoop::main().wallNow(), kModelDate, DateText::Regime::Fixed);
    if (auto it = bankDic.find("processTime"); it != bankDic.end() && it->is_string()) {
      if (auto date = DateText::parse(it->get<std::string>(), kModelDate, DateText::Regime::Fixed)) {
        paidAt = DateText::format(*date, kModelDate, DateText::Regime::Fixed);
      }
    }
    // The conditional yields a temporary optional, and binding it to the const reference keeps it
    // alive to the end of the block.
    const auto& vo = projectBuyPageModel_ ? projectBuyPageModel_->projectVo : std::nullopt;
    const std::string valueDay = vo ? dayText(vo->dateOfValue, "yyyy-MM-dd") : std::string();
    // Each inner list of key and value pairs becomes a JSON object, giving an array of two rows:
    // the time of payment and the day interest starts.
    success->showResultwithShwoTitlesArray(
        json::array({{{"title", "支付完成"}, {"subtitle", paidAt}}, {{"title", "开始计息"}, {"subtitle", valueDay}}}), 1,
        "支付结果");
    // Tag 0 asks the main page, by notification, to switch to the user's own tab. Any other tag
    // records the click and goes back to the continue page.
    success->showViewControllerBtnClickBlock([stack](int64_t tag) {
      if (tag == 0) {
        platform::NotificationCenter::defaultCenter().post(shell::ZQRMainViewController::kSelectIndexNotification,
                                                           json(shell::ZQRMainViewController::kMineTabIndex));
        return;
      }
      shell::ZQRStatistic::zqr_clickName("ZQRWalletPayResultClick", continuePageName());
      returnToContinuePage(stack);
    });
    resultPage_ = success;
    return;
  }
  auto other = std::make_shared<ZQRNomoalPayResultsViewController>();
  other->showPayResultWith(status, errorMessage, kOrderType);
  // Here the status decides, not the button's tag: 1 and 3 lead to the transaction records, and
  // other values return to the continue page. The status is captured by value, as the block runs
  // after this method has returned.
  other->showViewControllerBtnClickBlock([stack, status](int64_t) {
    if (status == 1 || status == 3) {
      platform::NotificationCenter::defaultCenter().post(
          shell::ZQRMainViewController::kTransactionRecordsNotification, json(0));
      return;
    }
    shell::ZQRStatistic::zqr_clickName("ZQRWalletPayResultClick", continuePageName());
    returnToContinuePage(stack);
  });
  resultPage_ = other;
}

}  // namespace qf::buy
