/*
 * Shows one fixed-term product, keeps its countdown running and leads to its introduction,
 * investment list and purchase. load sends the codes of the product the opener set; the reply is
 * stored in detailPageModel_, from which projectVo supplies the table, the header, the buy button
 * and the timer. The first request comes from viewDidLoad, and later appearances reload without a
 * loading view. A tap on buy passes through the access gate and then the new-user and staff check
 * before the purchase page is pushed. Callbacks from the button, the network and the timer hold
 * the page weakly, so they do nothing once it is gone.
 */
#include "features/wealth/ZQRFixedFinacialDetailViewController.h"

#include <algorithm>
#include <cstdio>

#include "features/buy/ZQRInvestmentViewController.h"
#include "features/buy/ZQRPayTrantsManager.h"
#include "features/wealth/ProductTime.h"
#include "features/wealth/ZQRFixedFinacialTableViewCell.h"
#include "features/wealth/ZQRFixedIntroductionViewController.h"
#include "features/wealth/net/ZQRFixedPrefixHeard.h"
#include "foundation/NSDateCommon.h"
#include "network/ZQRNetworkStatePresenter.h"
#include "platform/runtime/ClassRegistry.h"
#include "platform/ui/Application.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Window.h"
#include "session/SafeHandle.h"
#include "session/ZQRUserInfoCenter.h"
#include "shell/services/ZQRStatistic.h"
#include "ui/DialogView.h"
#include "ui/ZRQBaseTableViewCell.h"

namespace qf::wealth {
namespace {

using uikit::Color;
using uikit::Rect;

// The variable exists for its initializer, which registers the page under its class name during
// static initialization; nothing reads the value.
[[maybe_unused]] const bool registeredZQRFixedFinacialDetailViewController =
    platform::ClassRegistry::shared().registerType<ZQRFixedFinacialDetailViewController, uikit::ViewController>(
        "ZQRFixedFinacialDetailViewController", "ZQRMyNavigationBarViewController");

const Color kFixedPageGrey = Color::rgb(243, 243, 243);
// Indexed by row in section 0, so the order must match the switch in cellForRow; showTimeLeft also
// relies on the countdown being entry 1.
constexpr const char* kRowTitles[5] = {"项目名称", "剩余募集时间", "还款方式", "起息日", "到期日"};

std::string day(const std::optional<foundation::Date>& date) {
  return date ? foundation::serverDateText(*date, "yyyy-MM-dd") : "";
}

// Both keys are present even without a product, with empty codes, so taps made before the first
// reply can still be reported.
nlohmann::json codes(const ZQRProjectDetailModel* product) {
  return {{"displaycode", product ? product->displayCode : ""}, {"vendercode", product ? product->venderCode : ""}};
}

}  // namespace

// Ends the countdown with the page. timer_ is null if no product was ever loaded.
ZQRFixedFinacialDetailViewController::~ZQRFixedFinacialDetailViewController() {
  if (timer_) timer_->invalidate();
}

// Gives a fresh copy on each call, so changing the result does not alter the stored reply. Null
// until a reply with a product has arrived, which callers have to allow for.
std::shared_ptr<ZQRProjectDetailModel> ZQRFixedFinacialDetailViewController::projectVo() const {
  if (!detailPageModel_ || !detailPageModel_->projectVo) return nullptr;
  return std::make_shared<ZQRProjectDetailModel>(*detailPageModel_->projectVo);
}

// Splits the seconds by whole days, then hours, minutes and the rest: 93784 gives "01天02时03分04秒".
// Two digits are a minimum width, so 100 days or more print in full.
std::string ZQRFixedFinacialDetailViewController::remainingText(int64_t seconds) {
  const long long s = seconds < 1 ? 0 : seconds;
  const long long days = s / 86400;
  const long long hours = (s - days * 86400) / 3600;
  const long long minutes = (s % 3600) / 60;
  char buf[64];
  std::snprintf(buf, sizeof buf, "%02lld天%02lld时%02lld分%02lld秒", days, hours, minutes, s % 60);
  return buf;
}

void ZQRFixedFinacialDetailViewController::viewDidLoad() {
  ZQRMyNavigationBarViewController::viewDidLoad();
  const double w = uikit::Screen::width();
  const double h = uikit::Screen::height();
  auto self = std::static_pointer_cast<ZQRFixedFinacialDetailViewController>(sharedController());
  std::weak_ptr<ZQRFixedFinacialDetailViewController> weak = self;
  configNavTitle(projectDetailMoel_ ? projectDetailMoel_->displayName
                                    : (projectBaseDetailMoel_ ? projectBaseDetailMoel_->displayName : ""));
  view()->backgroundColor = kFixedPageGrey;
  productTableView = std::make_shared<uikit::TableView>(Rect{0, 0, w, h - 50}, uikit::TableView::Style::Grouped);
  productTableView->backgroundColor = kFixedPageGrey;
  productTableView->contentInset = {-20, 0, 10, 0};
  produceTableHeardView = ProductDatileTableHeardView::loadFromLayout();
  productTableView->setTableHeaderView(produceTableHeardView);
  productTableView->setDataSource(std::static_pointer_cast<uikit::TableView::DataSource>(self));
  productTableView->setDelegate(std::static_pointer_cast<uikit::TableView::Delegate>(self));
  view()->insertSubview(productTableView, 0);
  buyButton = std::make_shared<ui::ZQRButton>(Rect{0, h - 50, w, 50});
  buyButton->buttonType_blue();
  buyButton->noneCorners();
  buyButton->setTitle("立即购买");
  // Nothing to buy until a loaded product passes the sale check.
  buyButton->setEnabled(false);
  // The page owns the button and the button owns this action, so a strong capture would keep the
  // page alive in a cycle.
  buyButton->addAction(
      [weak](uikit::Control&) {
        if (auto page = weak.lock()) page->buyproductsBtnClcik();
      },
      uikit::TouchUpInside);
  view()->addSubview(buyButton);
  // Set before the page appears, so that viewWillAppear skips its own reload and the request below
  // is not sent twice.
  firstAppearance_ = true;
  load(true);
  auto& returns = buy::ZQRPayTrantsManager::sharePayTrantsManager();
  returns.registPopVC(self, buy::ZQRPayTrantsManager::kRebuy);
  returns.registPopVCName(className(), buy::ZQRPayTrantsManager::kRebuy);
}

void ZQRFixedFinacialDetailViewController::viewWillAppear(bool animated) {
  ZQRMyNavigationBarViewController::viewWillAppear(animated);
  setNavHiden(true);
  // The stack reads the flag before this page appears: back from a page
  // that shows the stack's bar, the flag was still off, so the bar is
  // hidden here.
  if (auto nav = navigationController(); nav && !nav->isNavigationBarHidden())
    nav->setNavigationBarHidden(true, animated);
  // Comes before the early return so the first appearance asks for the user data too;
  // cheackNewUserStaff later reads the user model.
  session::ZQRUserInfoCenter::share()->requestData();
  if (firstAppearance_) {
    firstAppearance_ = false;
    return;
  }
  // Coming back to the page fetches the product again, so the sale state and countdown are
  // renewed; false keeps the loading view away.
  load(false);
}

void ZQRFixedFinacialDetailViewController::viewDidLayoutSubviews() {
  ZQRMyNavigationBarViewController::viewDidLayoutSubviews();
  // The buy button keeps to the bottom of the view, whatever its height.
  const auto bounds = view()->bounds();
  if (productTableView) productTableView->setFrame({0, 0, bounds.width(), bounds.height() - 50});
  if (buyButton) buyButton->setFrame({0, bounds.height() - 50, bounds.width(), 50});
}

// Undoes the setNavHiden(true) of viewWillAppear, so the flag is on just while this page is
// showing.
void ZQRFixedFinacialDetailViewController::viewDidDisappear(bool animated) {
  ZQRMyNavigationBarViewController::viewDidDisappear(animated);
  setNavHiden(false);
}

// The detail model wins when both product fields are set; with neither there are no codes to ask
// for and no request is sent. The presenter stays null for a silent reload.
void ZQRFixedFinacialDetailViewController::load(bool withLoadingView) {
  std::string displayCode, venderCode;
  if (projectDetailMoel_) {
    displayCode = projectDetailMoel_->displayCode;
    venderCode = projectDetailMoel_->venderCode;
  } else if (projectBaseDetailMoel_) {
    displayCode = projectBaseDetailMoel_->displayCode;
    venderCode = projectBaseDetailMoel_->venderCode;
  } else {
    return;
  }
  std::shared_ptr<network::ZQRNetworkStatePresenter> presenter;
  if (withLoadingView) {
    presenter = network::ZQRNetworkStatePresenter::initWithDefaultViews(view());
    presenter->setFrontView(navigationBar);
  }
  std::weak_ptr<ZQRFixedFinacialDetailViewController> weak =
      std::static_pointer_cast<ZQRFixedFinacialDetailViewController>(sharedController());
  ZQRFixedPrefixHeard::fetchProjectPageDetail(
      displayCode, venderCode, presenter, [weak](bool success, std::shared_ptr<model::ZQRNetworkModel> object) {
        auto page = weak.lock();
        auto reply = std::dynamic_pointer_cast<ZQRProjectDetailPageModel>(object);
        // A failed request or a reply of another type leaves the last loaded product on the page.
        if (!page || !success || !reply) return;
        page->detailPageModel_ = reply;
        auto product = page->projectVo();
        if (!product) {
          page->productTableView->reloadData();
          return;
        }
        page->produceTableHeardView->refreshTableViewHeardWithSouce(product);
        if (page->projectDetailMoel_) page->setTitle(product->displayName);
        page->buyButton->setEnabled(page->isBuy(*product));
        // Must come before reloadData, because the countdown row is drawn from timeLeft_, which
        // createtimer sets.
        page->createtimer(*product);
        page->productTableView->reloadData();
      });
}

// Besides answering, it sets the button's title to match. Just flag 1 can be bought here; a
// missing flag reads as 0 and shows as sold out.
bool ZQRFixedFinacialDetailViewController::isBuy(const ZQRProjectDetailModel& product) {
  if (product.buyFlag.value_or(0) != 1) {
    buyButton->setTitle("已售罄");
    return false;
  }
  buyButton->setTitle("立即购买");
  return true;
}

// Runs after each successful load. The timer object is reused, and the running countdown is
// stopped before the new one starts, so two never tick together. A product without an end time
// counts from 0.
void ZQRFixedFinacialDetailViewController::createtimer(const ZQRProjectDetailModel& product) {
  timeLeft_ = product.endTime ? secondsBetween(product.endTime, product.nowTime) : 0;
  if (!timer_) timer_ = foundation::ZQRTimerManager::create();
  timer_->invalidate();
  timer_->createtimer(timeLeft_);
  std::weak_ptr<ZQRFixedFinacialDetailViewController> weak =
      std::static_pointer_cast<ZQRFixedFinacialDetailViewController>(sharedController());
  timer_->setTimerFire([weak](int64_t secondsLeft) {
    if (auto page = weak.lock()) page->showTimeLeft(secondsLeft);
  });
}

// Called on each tick. The table gives no cell for a row that is off screen, so the tick is then
// dropped; writing to the one cell avoids reloading the table every time.
void ZQRFixedFinacialDetailViewController::showTimeLeft(int64_t seconds) {
  auto cell = std::dynamic_pointer_cast<ZQRFixedFinacialTableViewCell>(productTableView->cellForRow({0, 1}));
  if (cell) cell->initLeftStr(kRowTitles[1], remainingText(seconds), {0, 1});
}

std::shared_ptr<uikit::TableViewCell> ZQRFixedFinacialDetailViewController::cellForRow(uikit::TableView& table,
                                                                                         uikit::IndexPath indexPath) {
  if (indexPath.section == 0) {
    auto cell = std::dynamic_pointer_cast<ZQRFixedFinacialTableViewCell>(
        table.dequeueReusableCell(ZQRFixedFinacialTableViewCell::kIdentifier));
    if (!cell) {
      cell = ZQRFixedFinacialTableViewCell::make();
      // Added when the cell is made, not on each reuse, so a cell never collects a second line.
      cell->initBottomLineWithEdgeInsets({0, 15, 0, 0});
    }
    auto product = projectVo();
    std::string right;
    switch (indexPath.row) {
      case 0: right = product ? product->displayName : ""; break;
      case 1: right = remainingText(timeLeft_); break;
      case 2: right = product ? product->repayWayDescribe() : ""; break;
      case 3: right = product ? day(product->dateOfValue) : ""; break;
      case 4: right = product ? day(product->dateOfExpiry) : ""; break;
      default: break;
    }
    cell->initLeftStr(kRowTitles[indexPath.row % 5], right, indexPath);
    // Set for every row, not just the last, because a reused cell may still have its line hidden
    // from row 4.
    if (cell->separatorLine) cell->separatorLine->hidden = indexPath.row == 4;
    return cell;
  }
  auto cell = std::make_shared<ui::ZRQBaseTableViewCell>(uikit::TableViewCell::Style::Default,
                                                         "IntrodictionFinacialTableViewCell");
  cell->textLabel()->font = uikit::Font::system(16);
  cell->textLabel()->textColor = Color::rgb(51, 51, 51);
  cell->textLabel()->setText(indexPath.row == 0 ? "产品简介" : "投资列表");
  cell->accessoryType = uikit::TableViewCell::AccessoryType::DisclosureIndicator;
  if (indexPath.row == 0) cell->initBottomLineWithEdgeInsets({0, 15, 0, 0});
  return cell;
}

// Rows of section 0 are plain information and lead nowhere. In section 1 the row number tells the
// introduction page which part to open, and the product handed over may still be null.
void ZQRFixedFinacialDetailViewController::didSelectRow(uikit::TableView& table, uikit::IndexPath indexPath) {
  table.deselectRow(indexPath, true);
  if (indexPath.section != 1) return;
  auto product = projectVo();
  auto intro = std::make_shared<ZQRFixedIntroductionViewController>();
  intro->seleIndexPath(indexPath.row, product);
  if (indexPath.row == 0)
    shell::ZQRStatistic::zqr_clickName("FixedFinancialInfoClick", std::string("FixedFinancialInfo"), codes(product.get()));
  else
    shell::ZQRStatistic::zqr_clickName("FixedFinancialDitailInvestmentListClick",
                                       std::string("FixedFinancialInvestmentList"), codes(product.get()));
  if (auto nav = navigationController()) nav->push(intro, true);
}

void ZQRFixedFinacialDetailViewController::scrollViewDidScroll(uikit::ScrollView& scrollView) {
  const double y = scrollView.contentOffset().y;
  // Negative while the table is pulled down past its top, otherwise 0. At y = -40 the background
  // starts at -40 and is 40 taller than kHeight, so its lower edge stays put while the top
  // stretches; scrolling up restores the normal frame.
  const double pulled = std::min(y, 0.0);
  if (produceTableHeardView && produceTableHeardView->backGroundView) {
    auto frame = produceTableHeardView->backGroundView->frame();
    produceTableHeardView->backGroundView->setFrame(
        {frame.origin.x, pulled, frame.size.width, ProductDatileTableHeardView::kHeight - pulled});
  }
  navationBarBankgroudColorWithOffset(scrollView.contentOffset());
}

void ZQRFixedFinacialDetailViewController::buyproductsBtnClcik() {
  auto product = projectVo();
  shell::ZQRStatistic::zqr_clickName("FixedFinancialDitailBuyClick", std::nullopt, codes(product.get()));
  auto gate = session::SafeHandle::share();
  // The gate is shared, so level and risk flag are written on every tap, before it is presented.
  // Missing values are passed as JSON null, which replaces those of the product before.
  gate->setProductLevel(product && product->riskRank ? nlohmann::json(*product->riskRank) : nlohmann::json());
  gate->setRiskFlag(product && product->riskFlag ? nlohmann::json(*product->riskFlag) : nlohmann::json());
  // Captured strongly, unlike in the other callbacks: the page lives at least as long as the gate
  // holds this callback.
  auto page = std::static_pointer_cast<ZQRFixedFinacialDetailViewController>(sharedController());
  session::SafeHandle::presentWithStep(0, [page](int kind, const nlohmann::json&) {
    // The order matters: the new-user and staff check, which may show an alert, runs just when the
    // gate answers 1.
    if (kind != 1 || !page->cheackNewUserStaff()) return;
    auto buyPage = std::make_shared<buy::ZQRInvestmentViewController>();
    buyPage->setProjectDetailMoel(page->projectVo());
    buyPage->setPrivateMark(true);
    if (auto nav = page->navigationController()) nav->push(buyPage, true);
  });
}

// The new-user rule is tested first, and the staff rule applies to products that are not for new
// users. Without a loaded user model a restricted product fails, while an unrestricted one passes.
bool ZQRFixedFinacialDetailViewController::cheackNewUserStaff() {
  auto product = projectVo();
  auto user = session::ZQRUserInfoCenter::share()->userModel;
  std::string message;
  bool passes = true;
  if (product && product->isNewUser()) {
    passes = user && user->isNewUser();
    if (!passes) message = "新手专享只能购买一次，请购买其他产品";
  } else if (product && product->isStaff()) {
    passes = user && user->isStaff();
    if (!passes) message = "该标仅针对员工";
  }
  // Works both ways: a pass enables the button, and a failure disables it until a later load sets
  // it again through isBuy.
  buyButton->setEnabled(passes);
  if (!message.empty()) {
    // Without a key window the alert falls back to the page's own view.
    std::shared_ptr<uikit::View> window = uikit::Application::shared().keyWindow();
    ui::DialogView::showAlertMessage(window ? window : view(), message, nullptr);
  }
  return passes;
}

}  // namespace qf::wealth
