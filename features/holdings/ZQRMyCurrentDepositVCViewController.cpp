/*
 * Shows one current-deposit account: its amounts in a blue header that can be expanded, its rate
 * ladder in a table, and a bar for redeeming and buying. viewDidLoad builds the layout, which
 * fills the outlets, and setUpUI then wires them. With a display code, each appearance requests
 * the account; the answer goes into currentDepositDetailModel, from which labels, table and
 * buttons are updated. Without one, the page shows an empty state and sends no request on
 * appearing. The header's height constant drives both the layout and the scrollable height, so the
 * two must change together.
 */
#include "features/holdings/ZQRMyCurrentDepositVCViewController.h"

#include <array>
#include <cmath>
#include <numbers>

#include "features/holdings/HoldingsText.h"
#include "features/holdings/ZQRAnnurateCell.h"
#include "features/holdings/ZQRPickBankViewController.h"
#include "features/holdings/ZQRsectionHeaderView.h"
#include "features/holdings/net/ZQRNetworkClientCurrent.h"
#include "features/wealth/ZQRCurrentFinancialVC.h"
#include "network/ZQRNetworkErrorMessagePresenter.h"
#include "platform/runtime/ClassRegistry.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Image.h"
#include "platform/ui/LayoutResources.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TapGestureRecognizer.h"
#include "platform/ui/ViewAnimation.h"
#include "shell/routing/ZQBusMediator.h"
#include "shell/routing/ZQBusNavigator.h"
#include "shell/services/ZQRStatistic.h"
#include "ui/ZQRPlRefreshNormalHeader.h"
#include "web/ZQRWebViewController.h"

namespace qf::holdings {
namespace {

using uikit::Color;
using uikit::Font;
using uikit::LayoutAttribute;
using uikit::Rect;

// Registered during static initialisation, so the page can be made by name before other code here
// has run.
[[maybe_unused]] const bool registeredZQRMyCurrentDepositVCViewController =
    platform::ClassRegistry::shared().registerType<ZQRMyCurrentDepositVCViewController, uikit::ViewController>(
        "ZQRMyCurrentDepositVCViewController", "ZQRMyNavigationBarViewController");

constexpr double kLadderGap = 10;
// Room for the placeholder rows plus one more row height for the section header. The height is
// fixed: an account with more steps scrolls inside the table instead of making the page longer.
constexpr double kLadderHeight = ZQRMyCurrentDepositVCViewController::kRowHeight *
                                 (ZQRMyCurrentDepositVCViewController::kPlaceholderRows + 1);
const Color kCaption = Color::rgb(255, 255, 255, 0.7);

using Page = ZQRMyCurrentDepositVCViewController;
using LabelOutlet = std::shared_ptr<uikit::Label> Page::*;

// The six asset details: caption, and the outlets of amount and caption.
struct Detail {
  const char* caption;
  const char* amountName;
  // A pointer to member lets the layout code assign the outlet, and setUpUI reach its label, in a
  // loop instead of once per field.
  LabelOutlet amount;
  const char* tipName;
  LabelOutlet tip;
};
// The order decides the position: entries 0 and 1 form the first row, 2 and 3 the second, 4 and 5
// the third. An entry holds caption and amount together, so moving one keeps its pair intact.
const std::array<Detail, 6> kDetails{{
    {"计息金额", "interestAmount", &Page::interestAmount, "interestAmountTip", &Page::interestAmountTip},
    {"未计息金额", "noInterestAmount", &Page::noInterestAmount, "noInterestAmountTip", &Page::noInterestAmountTip},
    {"持有金额", "holdAmount", &Page::holdAmount, "holdAmountTip", &Page::holdAmountTip},
    {"购买待确认", "buyToConfirmAmount", &Page::buyToConfirmAmount, "buyToConfirmAmountTip", &Page::buyToConfirmAmountTip},
    {"赎回待确认", "redeemToConfirmAmount", &Page::redeemToConfirmAmount, "redeemToConfirmAmountTip",
     &Page::redeemToConfirmAmountTip},
    {"赎回待到账", "redeemToPayAmount", &Page::redeemToPayAmount, "redeemToPayAmoutTip", &Page::redeemToPayAmoutTip},
}};

std::shared_ptr<uikit::Label> label(const Rect& frame, double size, const Color& color, const std::string& text = {}) {
  auto l = std::make_shared<uikit::Label>(frame);
  l->font = Font::system(size);
  l->textColor = color;
  l->setText(text);
  return l;
}

// The page's layout: the outer scroll view with the blue header (amounts,
// the expander and the hidden details) over the ladder table.
uikit::LayoutLoad buildMyCurrentPage(const std::shared_ptr<uikit::Responder>& owner) {
  const double w = uikit::Screen::width();
  const double h = uikit::Screen::height();
  // Ends above the bottom bar, so the buttons do not cover the end of the content.
  auto scroll = std::make_shared<uikit::ScrollView>(Rect{0, 0, w, h - ZQRshopAndRedeemBtn::kHeight});
  auto content = std::make_shared<uikit::View>(Rect{0, 0, w, h});
  scroll->addSubview(content);

  auto top = std::make_shared<uikit::View>(Rect{0, 0, w, ZQRMyCurrentDepositVCViewController::kCollapsedHeight});
  top->translatesAutoresizingMaskIntoConstraints = false;
  content->addSubview(top);
  top->pin(LayoutAttribute::Top, content, LayoutAttribute::Top);
  top->pin(LayoutAttribute::Left, content, LayoutAttribute::Left);
  top->pin(LayoutAttribute::Width, content, LayoutAttribute::Width);
  // The constraint is kept as the topViewHeight outlet because expanding and collapsing work by
  // changing its constant. The table is pinned to the header's bottom and moves along.
  auto topHeight = top->setDimension(LayoutAttribute::Height, ZQRMyCurrentDepositVCViewController::kCollapsedHeight);

  top->addSubview(label({16, 80, w - 32, 18}, 13, kCaption, "总资产(元)"));
  auto assets = label({16, 100, w - 32, 44}, 36, Color::white(), "0.00");
  top->addSubview(assets);
  top->addSubview(label({16, 160, w / 2 - 16, 18}, 13, kCaption, "累计收益(元)"));
  top->addSubview(label({w / 2, 160, w / 2 - 16, 18}, 13, kCaption, "昨日收益(元)"));
  auto income = label({16, 180, w / 2 - 16, 24}, 18, Color::white(), "0.00");
  auto proceeds = label({w / 2, 180, w / 2 - 16, 24}, 18, Color::white(), "0.00");
  top->addSubview(income);
  top->addSubview(proceeds);
  auto arrow = std::make_shared<uikit::ImageView>(Rect{w / 2 - 20, 222, 40, 30});
  // Lets the image receive touches; setUpUI attaches the tap that expands the header to it.
  arrow->userInteractionEnabled = true;
  top->addSubview(arrow);

  // Six details in three rows of two: caption above amount.
  auto details = std::make_shared<uikit::View>(Rect{0, 255, w, 120});
  top->addSubview(details);
  std::vector<std::shared_ptr<uikit::Label>> tips;
  std::vector<std::shared_ptr<uikit::Label>> amounts;
  for (int i = 0; i < 6; ++i) {
    // Even entries go left, odd ones right, and the integer division gives the row. Entry 3 gets x
    // = w / 2 and y = (3 / 2) * 40 = 40, with its amount 16 points lower at 56.
    const double x = i % 2 == 0 ? 16 : w / 2;
    const double y = (i / 2) * 40;
    tips.push_back(label({x, y, w / 2 - 16, 16}, 13, kCaption, kDetails[i].caption));
    amounts.push_back(label({x, y + 16, w / 2 - 16, 20}, 13, Color::white(), "0.00元"));
    details->addSubview(tips.back());
    details->addSubview(amounts.back());
  }

  auto table = std::make_shared<uikit::TableView>(Rect{0, 0, w, kLadderHeight}, uikit::TableView::Style::Plain);
  table->translatesAutoresizingMaskIntoConstraints = false;
  content->addSubview(table);
  table->pin(LayoutAttribute::Top, top, LayoutAttribute::Bottom, kLadderGap);
  table->pin(LayoutAttribute::Left, content, LayoutAttribute::Left);
  table->pin(LayoutAttribute::Width, content, LayoutAttribute::Width);
  table->setDimension(LayoutAttribute::Height, kLadderHeight);

  uikit::LayoutLoad load;
  load.topLevelObjects.push_back(scroll);
  // With an owner of another type the cast gives null; the outlets are then only recorded in the
  // load result by name.
  auto page = std::dynamic_pointer_cast<ZQRMyCurrentDepositVCViewController>(owner);
  // Each outlet under its name, and on the owning page when there is one.
  auto outlet = [&load, &page](const std::string& name, auto Page::*member, const auto& object) {
    load.connect(name, object);
    if (page) (*page).*member = object;
  };
  outlet("scrollViewList", &Page::scrollViewList, scroll);
  outlet("scrollViewContentView", &Page::scrollViewContentView, content);
  outlet("topView", &Page::topView, top);
  outlet("topViewHeight", &Page::topViewHeight, topHeight);
  outlet("insertContentView", &Page::insertContentView, details);
  outlet("rotateImageView", &Page::rotateImageView, arrow);
  outlet("listTableView", &Page::listTableView, table);
  outlet("assets", &Page::assets, assets);
  outlet("totallIncome", &Page::totallIncome, income);
  outlet("proceeds", &Page::proceeds, proceeds);
  // amounts and tips were filled in the order of kDetails, so the same index gives the labels that
  // belong to the entry.
  for (size_t i = 0; i < kDetails.size(); ++i) {
    outlet(kDetails[i].amountName, kDetails[i].amount, amounts[i]);
    outlet(kDetails[i].tipName, kDetails[i].tip, tips[i]);
  }
  return load;
}

}  // namespace

// The order matters: the layout must be registered before it is loaded, and loading fills the
// outlets that setUpUI uses without null checks. The scroll view goes below the navigation bar so
// that the bar stays visible above the content.
void ZQRMyCurrentDepositVCViewController::viewDidLoad() {
  ZQRMyNavigationBarViewController::viewDidLoad();
  uikit::LayoutResources::registerLayout(kLayoutName, buildMyCurrentPage);
  uikit::LayoutResources::load(kLayoutName, sharedController());
  if (scrollViewList) view()->insertSubviewBelow(scrollViewList, navigationBar);
  setUpUI();
  // Pull-to-refresh exists only with a display code, as there is no account to reload without one.
  if (!disPlayCodeIsNull) addHeadView();
}

void ZQRMyCurrentDepositVCViewController::setUpUI() {
  // Screens up to 568 high get font size 10 instead of 13 for the details, whose columns are
  // narrow there: at a width of 320 each has 144 points.
  if (uikit::Screen::height() <= 568) {
    for (const auto& detail : kDetails) {
      (this->*detail.amount)->font = Font::system(10);
      (this->*detail.tip)->font = Font::system(10);
    }
  }
  topView->backgroundColor = Color::rgb(17, 123, 206);
  rotateImageView->setImage(uikit::Image::named("arrow-down"));
  // The closures below are stored in views the page owns, so they hold the page weakly to avoid a
  // cycle.
  std::weak_ptr<ZQRMyCurrentDepositVCViewController> weak = self();
  auto tap = std::make_shared<uikit::TapGestureRecognizer>();
  tap->addAction([weak](uikit::GestureRecognizer&) {
    if (auto page = weak.lock()) page->didClickRotateBtn();
  });
  rotateImageView->addGestureRecognizer(tap);

  listTableView->setDataSource(std::static_pointer_cast<uikit::TableView::DataSource>(self()));
  listTableView->setDelegate(std::static_pointer_cast<uikit::TableView::Delegate>(self()));
  // The page is delegate of the outer scroll view and of the table, so scrollViewDidScroll has to
  // tell the two apart.
  scrollViewList->setScrollDelegate(std::static_pointer_cast<uikit::TableView::Delegate>(self()));
  listTableView->setTableHeaderView(std::make_shared<uikit::View>());
  listTableView->separatorColor = Color::white();

  segmentBtn = ZQRshopAndRedeemBtn::loadFromLayout();
  const double w = uikit::Screen::width();
  // Takes the strip that the scroll view leaves free at the bottom.
  segmentBtn->setFrame({0, view()->bounds().height() - ZQRshopAndRedeemBtn::kHeight, w, ZQRshopAndRedeemBtn::kHeight});
  view()->addSubview(segmentBtn);
  segmentBtn->setBlock([weak](int64_t tag) {
    if (auto page = weak.lock()) page->buttonTapped(tag);
  });

  recordBtn = std::make_shared<uikit::Button>(Rect{0, 0, 35, 18});
  recordBtn->setTitle("记录");
  recordBtn->setTitleColor(Color::white());
  recordBtn->titleLabel()->font = Font::system(16);
  recordBtn->addAction([weak](uikit::Control&) {
    if (auto page = weak.lock()) page->didClickRecorderBtn();
  }, uikit::TouchUpInside);
  myNavigationItem->setRightBarButtonItem(uikit::BarButtonItem::withCustomView(recordBtn));

  // Sets the collapsed state in full: hidden details, height constant and isSpread have to agree,
  // because didClickRotateBtn derives the next state from isSpread alone.
  insertContentView->hidden = true;
  topViewHeight->setConstant(kCollapsedHeight);
  isSpread = false;
  updateContentSize();
  // Comes last because the empty state changes the record button, the table and the bottom bar
  // prepared above.
  if (disPlayCodeIsNull) showNoProductState();
}

// Turns the finished page into its empty state: the table gives way to a picture and a hint, and
// the amounts show zero. The header and the bottom bar stay, as buying is still possible from
// here.
void ZQRMyCurrentDepositVCViewController::showNoProductState() {
  recordBtn->hidden = true;
  recordBtnHidden_ = true;
  listTableView->removeFromSuperview();
  const double w = uikit::Screen::width();
  // Picture and hint are placed from the header's lower edge: the picture starts 80 points below
  // it, and the hint 80 + 90 + 21 = 191 points below it.
  const double below = topView->frame().maxY();
  auto image = std::make_shared<uikit::ImageView>(Rect{(w - 90) / 2, below + 80, 90, 90}, uikit::Image::named("noOrder"));
  scrollViewContentView->addSubview(image);
  auto hint = label({(w - 200) / 2, image->frame().maxY() + 21, 200, 23}, 16, Color::rgb(203, 203, 203),
                    "暂无有效购买纪录");
  hint->textAlignment = uikit::TextAlignment::Center;
  scrollViewContentView->addSubview(hint);
  // A null model makes each amount read "0.00" or "0.00元" and leaves the title alone, so
  // configNavTitle sets it separately.
  setDataWithMode(nullptr);
  segmentBtn->setBtnStateWhenDisplayCodeIsNull();
  configNavTitle(kNoProductTitle);
}

void ZQRMyCurrentDepositVCViewController::addHeadView() {
  std::weak_ptr<ZQRMyCurrentDepositVCViewController> weak = self();
  header_ = ui::ZQRPlRefreshNormalHeader::headerWithRefreshingBlock([weak] {
    auto page = weak.lock();
    if (!page) return;
    // A pull reports through a message presenter, not through the state presenter that
    // viewWillAppear creates for a full load.
    page->requestNetWorkDataRefresh(true, network::ZQRNetworkErrorMessagePresenter::initWithMessage(page->view()),
                                    [weak](bool) {
                                      if (auto alive = weak.lock()) alive->header_->endRefreshing();
                                    });
  });
  scrollViewList->addSubview(header_);
}

void ZQRMyCurrentDepositVCViewController::viewWillAppear(bool animated) {
  ZQRMyNavigationBarViewController::viewWillAppear(animated);
  // Recorded before the check below, so the empty state counts as an exposure too.
  shell::ZQRStatistic::zqr_exposeName("CurrentControllerBtnExpose");
  if (disPlayCodeIsNull) return;
  // A new presenter for each appearance; it gets the navigation bar as its front view before the
  // request starts.
  statePresenter = network::ZQRNetworkStatePresenter::initWithDefaultViews(view());
  statePresenter->setFrontView(navigationBar);
  request(statePresenter);
}

// Fetches the account and passes the answer to the whole page. If the request fails or the page is
// gone, nothing changes and the last account stays on screen.
void ZQRMyCurrentDepositVCViewController::request(const Presenter& presenter) {
  std::weak_ptr<ZQRMyCurrentDepositVCViewController> weak = self();
  ZQRNetworkClientCurrent::fectchRedeemDetailPageWithStatePresent(
      presenter, displayCode_, [weak](bool success, std::shared_ptr<model::ZQRNetworkModel> object) {
        auto page = weak.lock();
        if (!page || !success) return;
        auto model = std::dynamic_pointer_cast<ZQRcurrentDepositDetailModel>(object);
        // A success without `data` carries no account: keep what is shown.
        if (!model) return;
        // Stored before the reload, because the table methods and the two button updates below
        // read the member and not the local model.
        page->currentDepositDetailModel = model;
        page->listTableView->reloadData();
        page->setDataWithMode(model);
        page->statistic(model);
        page->setRecordBtnState();
        page->setDetialAssertBtnState();
      });
}

void ZQRMyCurrentDepositVCViewController::requestNetWorkDataRefresh(bool refresh, const Presenter& presenter,
                                                                   std::function<void(bool)> responseBlock) {
  // With refresh false neither the request nor responseBlock runs.
  if (!refresh) return;
  isRefresh = true;
  request(presenter);
  if (responseBlock) responseBlock(true);
}

void ZQRMyCurrentDepositVCViewController::afreshNetWorkRequest(const std::shared_ptr<uikit::View>&) {
  statePresenter = network::ZQRNetworkStatePresenter::initWithDefaultViews(view());
  request(statePresenter);
  // The new presenter was set up on the page's view without a front view, so the bar is raised
  // again afterwards.
  view()->bringSubviewToFront(navigationBar);
}

// Fills the labels from the model, or with zeros for null. Title and bottom bar are updated only
// with a model, so a null call leaves them as they were.
void ZQRMyCurrentDepositVCViewController::setDataWithMode(const std::shared_ptr<ZQRcurrentDepositDetailModel>& model) {
  if (model) configNavTitle(model->projectName);
  // Reads one amount by member pointer and gives no value for a null model, so the missing account
  // and the missing field take the same path through yuanText.
  auto field = [&model](std::optional<int64_t> ZQRcurrentDepositDetailModel::*member) {
    return model ? model.get()->*member : std::nullopt;
  };
  using M = ZQRcurrentDepositDetailModel;
  assets->setText(yuanText(field(&M::assets)));
  totallIncome->setText(yuanText(field(&M::totalIncome)));
  proceeds->setText(yuanText(field(&M::proceeds)));
  const std::pair<std::shared_ptr<uikit::Label>, std::optional<int64_t> M::*> details[] = {
      {interestAmount, &M::interestAmount},         {holdAmount, &M::holdAmount},
      {redeemToConfirmAmount, &M::redeemToConfirmAmount}, {noInterestAmount, &M::noInterestAmount},
      {buyToConfirmAmount, &M::buyToConfirmAmount}, {redeemToPayAmount, &M::redeemToPayAmount},
  };
  // Adds the unit, unlike the three large amounts above: 123456 fen reads "1,234.56元" here, and
  // "1,234.56" there.
  for (const auto& [target, member] : details) target->setText(yuanTextWithUnit(field(member)));
  if (model) segmentBtn->setModel(model);
}

void ZQRMyCurrentDepositVCViewController::statistic(const std::shared_ptr<ZQRcurrentDepositDetailModel>& model) {
  shell::ZQRStatistic::zqr_exposeName(model && model->isNewCurrentProduct() ? "NewHandleCurrentControllerExpose"
                                                                             : "CurrentControllerExpose");
}

void ZQRMyCurrentDepositVCViewController::setRecordBtnState() {
  // An account without a record address has nothing to open, so the button is hidden;
  // didClickRecorderBtn makes the same check before it pushes the page.
  if (!currentDepositDetailModel || currentDepositDetailModel->recordUrl.empty()) recordBtnHidden_ = true;
  recordBtn->hidden = recordBtnHidden_;
}

void ZQRMyCurrentDepositVCViewController::setDetialAssertBtnState() {
  // Only the value "0" hides the arrow. With no model or any other flag it stays visible and the
  // details can be opened.
  rotateImageView->hidden = currentDepositDetailModel && currentDepositDetailModel->openFlag == "0";
}

void ZQRMyCurrentDepositVCViewController::didClickRecorderBtn() {
  if (!currentDepositDetailModel || currentDepositDetailModel->recordUrl.empty()) return;
  auto nav = navigationController();
  if (!nav) return;
  auto web = std::make_shared<web::ZQRWebViewController>();
  web->postWebViewWithUrl(currentDepositDetailModel->recordUrl, kRecordsTitle);
  nav->push(web, true);
}

void ZQRMyCurrentDepositVCViewController::didClickRotateBtn() {
  // The target state is fixed once and captured by value, so animation, arrow, statistics and
  // isSpread all work from the same answer.
  const bool expanding = !isSpread;
  std::weak_ptr<ZQRMyCurrentDepositVCViewController> weak = self();
  uikit::ViewAnimation::animate(0.25, [weak, expanding] {
    auto page = weak.lock();
    if (!page) return;
    page->topViewHeight->setConstant(expanding ? kExpandedHeight : kCollapsedHeight);
    page->insertContentView->hidden = !expanding;
    // Laying out inside the animation block makes the constraint change move smoothly; otherwise
    // the new height would be applied by a later layout pass, outside the animation.
    page->view()->layoutIfNeeded();
  });
  rotateImageView->transform = uikit::Transform::rotate(expanding ? std::numbers::pi : 0);
  // "playcode" is "0" when the tap expands the details and "1" when it collapses them.
  shell::ZQRStatistic::zqr_clickName("RedeemBtnSpreadClick", std::nullopt,
                                     nlohmann::json{{"playcode", expanding ? "0" : "1"}});
  isSpread = expanding;
  // Runs after the height constant has changed, since the scrollable height is computed from it.
  updateContentSize();
}

void ZQRMyCurrentDepositVCViewController::updateContentSize() {
  const double top = topViewHeight ? topViewHeight->constant() : kCollapsedHeight;
  const double w = uikit::Screen::width();
  // Header, gap, ladder, gap: a header of 300 gives 300 + 10 + 10 = 320 plus the ladder's height.
  // A change to the gap or the table height in the layout has to go through the same constants, or
  // the end of the page is cut off.
  const double height = top + kLadderGap + kLadderHeight + kLadderGap;
  scrollViewContentView->setFrame({0, 0, w, height});
  scrollViewList->setContentSize({w, height});
}

// Handles both buttons of the bottom bar by tag and ignores other tags. Clicks are recorded even
// if there is no navigation controller to push on.
void ZQRMyCurrentDepositVCViewController::buttonTapped(int64_t tag) {
  auto nav = navigationController();
  const bool newProduct = currentDepositDetailModel && currentDepositDetailModel->isNewCurrentProduct();
  if (tag == ZQRshopAndRedeemBtn::kRedeemTag) {
    shell::ZQRStatistic::zqr_clickName(newProduct ? "NewHandleCurrentRedeemClick" : "RedeemBtnClickCount",
                                       std::string("ZQRPickBankViewController"));
    auto pick = std::make_shared<ZQRPickBankViewController>();
    // The page hands over the account it has; before the first successful answer this is null.
    pick->setCurrentDepositDetailModel(currentDepositDetailModel);
    if (nav) nav->push(pick, true);
    return;
  }
  if (tag != ZQRshopAndRedeemBtn::kShopTag) return;
  // With no account there is no single product to buy more of, so the button opens the product
  // list through the router instead.
  if (disPlayCodeIsNull) {
    shell::ZQBusMediator::shared().routeURL(
        "qorfinity://Wealth/MoreList", shell::RouteRule{{shell::ZQRouteNavigationIndex, 1}, {shell::kZQRouteHiddenKey, 1}},
        shell::RouteParams{{"wealthType", 3}, {"title", std::string("活期理财")}});
    return;
  }
  shell::ZQRStatistic::zqr_clickName("ShopBtnClickCount", std::string("ZQRCurrentFinancialVC"));
  auto product = std::make_shared<wealth::ZQRCurrentFinancialVC>();
  // Before the account has loaded, the product page gets an empty display code.
  product->setDisplayCode(currentDepositDetailModel ? currentDepositDetailModel->displayCode : std::string());
  if (nav) nav->push(product, true);
}

int ZQRMyCurrentDepositVCViewController::numberOfRows(uikit::TableView&, int) {
  const auto& model = currentDepositDetailModel;
  // A missing list and an empty one are treated alike: both give the placeholder rows.
  if (model && model->annualRateSteps && !model->annualRateSteps->empty()) {
    return static_cast<int>(model->annualRateSteps->size());
  }
  return kPlaceholderRows;
}

std::shared_ptr<uikit::TableViewCell> ZQRMyCurrentDepositVCViewController::cellForRow(uikit::TableView& table,
                                                                                     uikit::IndexPath indexPath) {
  auto cell = std::dynamic_pointer_cast<ZQRAnnurateCell>(table.dequeueReusableCell(ZQRAnnurateCell::kReuseIdentifier));
  if (!cell) cell = ZQRAnnurateCell::initWithReuseIdentifier(ZQRAnnurateCell::kReuseIdentifier, table.bounds().width());
  std::optional<ZQRAnnualRateStepVoModel> step;
  std::optional<std::vector<ZQRAnnualRateStepVoModel>> steps;
  if (currentDepositDetailModel) steps = currentDepositDetailModel->annualRateSteps;
  // `step` stays empty for placeholder rows, which the cell shows as "0~0天" and dashes. The bounds
  // check matters because the row count may come from kPlaceholderRows and not from the list.
  if (steps && indexPath.row >= 0 && static_cast<size_t>(indexPath.row) < steps->size()) step = (*steps)[indexPath.row];
  cell->setAnnurateModel(step, indexPath, currentDepositDetailModel);
  // Called for placeholder rows as well, so a reused cell hides an overlay left from a row with
  // money.
  cell->dealWithShowAnnurateLogic(steps, indexPath);
  return cell;
}

std::shared_ptr<uikit::View> ZQRMyCurrentDepositVCViewController::viewForHeader(uikit::TableView& table, int) {
  // The titles stand in the order of the texts from ZQRAnnurateCell::rowTexts; a change to one
  // needs the same change in the other.
  return ZQRsectionHeaderView::initWithFrame({0, 0, table.bounds().width(), ZQRsectionHeaderView::kHeight},
                                             {"收益阶梯", "昨日年化", "计息金额(元)", "昨日收益(元)"});
}

void ZQRMyCurrentDepositVCViewController::scrollViewDidScroll(uikit::ScrollView& scrollView) {
  // Only the page's own scrolling moves the bar; the ladder's does not.
  if (&scrollView != scrollViewList.get()) return;
  weathListnavationBarBankGroundColorWithOffset(scrollView.contentOffset());
}

}  // namespace qf::holdings
