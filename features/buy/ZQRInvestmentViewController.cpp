/*
 * Runs step one of a purchase: it shows the product, takes an amount, offers coupons and a bank
 * card, and opens step two. viewDidLoad builds the views, then asks for the product and the user's
 * card; until the product arrives, amount changes are ignored. Each edit passes the field
 * delegate's filter and reaches amountDidChange, which checks the amount, shows or hides the
 * warning and recounts the coupons, in that order. The warning label's hidden flag is the shared
 * sign of a valid amount: the next button, the coupon row and the income line follow it. Amounts
 * are typed in yuan and compared in fen.
 */
#include "features/buy/ZQRInvestmentViewController.h"

#include <algorithm>

#include "features/buy/ZQRCouponSelectViewController.h"
#include "features/buy/ZQRInvestmentStepTwoViewController.h"
#include "features/buy/pagemodels/ZQRProjectBuyPageModel.h"
#include "features/cards/ZQRSelectBankViewController.h"
#include "features/cards/base/ZQRBankCardNet.h"
#include "features/wealth/net/ZQRFixedPrefixHeard.h"
#include "foundation/Decimal.h"
#include "network/NSStringCommon.h"
#include "network/ZQRNetworkErrorMessagePresenter.h"
#include "network/ZQRNetworkStatePresenter.h"
#include "platform/runtime/ClassRegistry.h"
#include "platform/ui/Application.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TextView.h"
#include "platform/ui/Utf16.h"
#include "platform/ui/ViewAnimation.h"
#include "platform/ui/Window.h"
#include "session/ZQRUserInfoCenter.h"
#include "shell/services/ZQRStatistic.h"
#include "ui/DialogView.h"
#include "ui/UIPlaceHolderTextView.h"
#include "ui/ZQRButton.h"
#include "ui/ZQRKeyboardNumber.h"

namespace qf::buy {

using uikit::Color;
using uikit::Rect;

namespace {

// These two constants exist for their initializers, which run at program start. The class and its
// layout are registered under the same kClassName, the name viewDidLoad later loads the layout by.
[[maybe_unused]] const bool registeredZQRInvestmentViewController =
    platform::ClassRegistry::shared().registerType<ZQRInvestmentViewController, uikit::ViewController>(
        ZQRInvestmentViewController::kClassName, "ZQRMyNavigationBarViewController");
[[maybe_unused]] const bool layoutRegisteredZQRInvestmentViewController =
    (uikit::LayoutResources::registerLayout(ZQRInvestmentViewController::kClassName,
                                            &ZQRInvestmentViewController::buildLayout),
     true);

const Color kInvestBlue = Color::rgb(37, 145, 255);
const Color kRed = Color::rgb(255, 59, 48);
// Height of the warning label and also of its container when open; the container has height 0
// while no warning shows.
constexpr double kWarningHeight = 22;
constexpr double kCouponRowHeight = 44;
constexpr double kAnimation = 0.25;
constexpr double kKeyboardMargin = 30;
const char* const kProfitPrefix = "预期收益(元): ";
const char* const kCardLimitWarning = "您输入的金额超过支付限额要求！";
const char* const kDisplayCapWarning = "投资金额需小于等于投资限额，请重新输入！";
const char* const kCapWarning = "投资金额需小于等于最大可投金额，请重新输入！";
const char* const kMinimumWarning = "投资金额需大于等于起投金额，请重新输入！";
const char* const kStepWarning = "投资金额需符合递增金额，请重新输入！";

std::string yuan(const std::optional<int64_t>& fen) {
  return network::moneyFormatTrimWithComma(std::to_string(fen.value_or(0)));
}

bool digitsOnly(std::string_view text) {
  return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// A card limit the page can compare with: a non-empty digit string.
std::optional<int64_t> cardLimit(const std::optional<cards::ZQRBankCardModel>& card) {
  // Text longer than 18 digits counts as no limit, because std::stoll throws on a value outside 64
  // bits, and 18 digits always fit. A card without a usable limit is not checked against the
  // amount at all.
  if (!card || !card->singleLimit || !digitsOnly(*card->singleLimit) || card->singleLimit->size() > 18) {
    return std::nullopt;
  }
  return std::stoll(*card->singleLimit);
}

std::optional<cards::ZQRBankCardModel> chosenCard() {
  // Read from the shared user model at each call, so a card chosen on another page counts from the
  // next check on.
  return session::ZQRUserInfoCenter::share()->userModel->selectBankCard();
}

// Whether the text is an amount the field may hold: digits, then at most one
// point with at most two decimals.
bool amountShape(std::string_view text) {
  // Empty text passes, which lets the field be cleared, and so does "12.", a step on the way to
  // "12.5". ".5" fails for want of a leading digit, and "12.345" for its third decimal.
  size_t i = 0;
  while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i;
  if (i == text.size()) return true;
  if (i == 0 || text[i] != '.') return false;
  const std::string_view decimals = text.substr(i + 1);
  return decimals.size() <= 2 && (decimals.empty() || digitsOnly(decimals));
}

}  // namespace

// The field's filter and change handler, held by the page.
class AmountFieldDelegate : public uikit::TextView::Delegate {
 public:
  // The page owns this delegate through its Impl, so a strong pointer back would form a cycle and
  // neither would be freed.
  explicit AmountFieldDelegate(std::weak_ptr<ZQRInvestmentViewController> page) : page_(std::move(page)) {}
  bool shouldChangeText(uikit::TextView& view, uikit::TextRange range, const std::string& replacement) override {
    // Ranges arrive in UTF-16 units while the text is a std::string, so the cuts go through the
    // utf16 helpers, with both ends clamped to the text. The checks judge the whole text the edit
    // would leave, not just the typed part: "." is refused in an empty field but accepted after
    // "12".
    const std::string& old = view.text();
    const auto units = uikit::utf16::length(old);
    const std::string before = uikit::utf16::substring(old, 0, std::min(range.location, units));
    const std::string after = range.end() >= units ? std::string() : uikit::utf16::substring(old, range.end(), units);
    const std::string next = before + replacement + after;
    if (static_cast<int64_t>(uikit::utf16::length(next)) > ZQRInvestmentViewController::kAmountMaxLength) {
      return false;
    }
    // Input at the very start may not begin with 0, so "0.5" cannot be typed. Deletions carry an
    // empty replacement and skip this check.
    if (range.location == 0 && !replacement.empty() && replacement[0] == '0') return false;
    return amountShape(next);
  }
  void textViewDidChange(uikit::TextView& view) override {
    if (auto page = page_.lock()) page->amountDidChange(view.text());
  }

 private:
  std::weak_ptr<ZQRInvestmentViewController> page_;
};

// Keeps the containers that layoutRows and keyboardWillShow need again after buildViews.
// incomeText and incomeColor repeat what the income line shows without its prefix, so that it can
// be read back.
struct ZQRInvestmentViewController::Impl {
  std::shared_ptr<AmountFieldDelegate> fieldDelegate;
  std::shared_ptr<network::ZQRNetworkStatePresenter> statePresenter;
  std::vector<std::shared_ptr<platform::ObserverToken>> observers;
  std::shared_ptr<uikit::View> content;
  std::shared_ptr<uikit::View> fieldRow;
  std::shared_ptr<uikit::View> profitRow;
  std::shared_ptr<uikit::View> nextRow;
  std::string incomeText = "0.00";
  Color incomeColor = kInvestBlue;
};

std::optional<int64_t> ZQRInvestmentViewController::yuanToFen(std::string_view text) {
  // Text that is empty, too long or of the wrong shape gives no value, and callers decide what
  // that means: the checks treat it as 0, while nextBtnClick stops.
  if (text.empty() || text.size() > 18 || !amountShape(text)) return std::nullopt;
  const auto point = text.find('.');
  const std::string_view whole = text.substr(0, point);
  std::string decimals = point == std::string_view::npos ? std::string() : std::string(text.substr(point + 1));
  // Padding to two digits turns the decimals into fen: "12.5" becomes 12 and "50", so 1250, and
  // "12." becomes 12 and "00", so 1200.
  decimals.resize(2, '0');
  return std::stoll(std::string(whole)) * 100 + std::stoll(decimals);
}

// Takes the principal in yuan and the extra money in fen, and returns yuan as text. For rate "5",
// 365 days, principal "1000" and bearing 365, the product divided by the bearing is 5000; an
// addMoney of 300 makes it 5300, and the division by 100 gives "53.00". "--" means that no income
// can be worked out.
std::string ZQRInvestmentViewController::getIncom(const std::string& rate, int64_t days, const std::string& principal,
                                                  double bearing, int64_t addMoney) {
  using foundation::Decimal;
  const Decimal r = Decimal::fromString(rate);
  const Decimal amount = Decimal::fromString(principal);
  if (r.isNaN() || amount.isNaN() || bearing <= 0) return "--";
  // Multiplying before dividing keeps the rounding of the quotient to a single step at the end.
  // The bearing loses any fraction in the cast, so 365.5 divides as 365.
  Decimal value = r.multipliedBy(Decimal::fromInteger(days))
                      .multipliedBy(amount)
                      .dividedBy(Decimal::fromInteger(static_cast<long long>(bearing)));
  if (value.isNaN()) return "--";
  value = value.plus(Decimal::fromInteger(addMoney));
  // The value is still in fen here, so anything under one fen, including a negative result, shows
  // as "0.00".
  if (value.compare(Decimal::fromInteger(1)) < 0) return "0.00";
  std::string text = value.dividedBy(Decimal::fromInteger(100)).toString();
  const auto point = text.find('.');
  if (point == std::string::npos) return text + ".00";
  // Surplus decimals are cut, not rounded: "12.349" becomes "12.34". A single decimal stays as it
  // is, so "12.5" gets no trailing zero.
  if (text.size() - point - 1 > 2) text.resize(point + 3);
  return text;
}

ZQRInvestmentViewController::ZQRInvestmentViewController() : impl_(std::make_unique<Impl>()) {}
// Defaulted here, where Impl is complete: a std::unique_ptr cannot delete a type that is only
// declared.
ZQRInvestmentViewController::~ZQRInvestmentViewController() = default;

std::shared_ptr<ZQRInvestmentViewController> ZQRInvestmentViewController::self() {
  return std::static_pointer_cast<ZQRInvestmentViewController>(sharedController());
}

void ZQRInvestmentViewController::viewDidLoad() {
  ZQRMyNavigationBarViewController::viewDidLoad();
  configNavTitle("购买");
  // An empty item keeps the help button away.
  hideHelpRightBtn(true);
  myNavigationItem->setRightBarButtonItem(uikit::BarButtonItem::withCustomView(std::make_shared<uikit::View>()));
  // The layout has to load before the lines below: the keyboard handlers and reloadBankInfoView
  // use views that buildViews creates.
  uikit::LayoutResources::load(kClassName, sharedController());

  // The callbacks outlive this call, so each holds the page weakly and does nothing once the page
  // is gone.
  std::weak_ptr<ZQRInvestmentViewController> weak = self();
  auto& center = platform::NotificationCenter::defaultCenter();
  impl_->observers.push_back(center.addObserver(uikit::Keyboard::kWillShow, nullptr,
                                                [weak](const platform::Notification& n) {
                                                  if (auto page = weak.lock()) page->keyboardWillShow(n);
                                                }));
  impl_->observers.push_back(center.addObserver(uikit::Keyboard::kWillHide, nullptr,
                                                [weak](const platform::Notification&) {
                                                  if (auto page = weak.lock()) page->keyboardWillHide();
                                                }));
  reloadBankInfoView();
  loadBuyPage();
  loadCertifiedCard();
}

void ZQRInvestmentViewController::viewWillDisappear(bool animated) {
  ZQRMyNavigationBarViewController::viewWillDisappear(animated);
  // Giving up focus closes the keypad before the next page shows. The field is checked because it
  // exists only once the layout has been built.
  if (plceHolderTextView) plceHolderTextView->resignFirstResponder();
}

uikit::LayoutLoad ZQRInvestmentViewController::buildLayout(const std::shared_ptr<uikit::Responder>& owner) {
  uikit::LayoutLoad load;
  // An owner of another type gets an empty load, and no view is built.
  auto page = std::dynamic_pointer_cast<ZQRInvestmentViewController>(owner);
  if (!page) return load;
  page->buildViews();
  load.topLevelObjects.push_back(page->mainScrollView);
  load.connect("mainScrollView", page->mainScrollView);
  load.connect("plceHolderTextView", page->plceHolderTextView);
  load.connect("waringAmountLable", page->waringAmountLable);
  load.connect("promotionInfoView", page->promotionInfoView);
  load.connect("nextBtn", page->nextBtn);
  return load;
}

void ZQRInvestmentViewController::buildViews() {
  const double width = uikit::Screen::width();
  mainScrollView = std::make_shared<uikit::ScrollView>(Rect{0, 0, width, uikit::Screen::height()});
  mainScrollView->contentInset.top = -20;
  mainScrollView->backgroundColor = Color::rgb(243, 243, 243);
  // Index 0 puts the scroll view beneath what the view already holds, such as the navigation bar,
  // so scrolled rows pass under it.
  view()->insertSubview(mainScrollView, 0);

  auto label = [](Rect frame, double size, Color color) {
    auto l = std::make_shared<uikit::Label>(frame);
    l->font = uikit::Font::system(size);
    l->textColor = color;
    return l;
  };
  auto content = std::make_shared<uikit::View>(Rect{0, 64, width, 150});
  content->backgroundColor = Color::white();
  mainTitle = label({16, 10, width - 32, 22}, 16, Color::rgb(51, 51, 51));
  yearRatelable = label({16, 40, width / 2 - 16, 18}, 13, Color::rgb(102, 102, 102));
  InvestmentHorizonlable = label({width / 2, 40, width / 2 - 16, 18}, 13, Color::rgb(102, 102, 102));
  leastAmountlable = label({16, 62, width / 2 - 16, 18}, 13, Color::rgb(102, 102, 102));
  stpAmountLable = label({width / 2, 62, width / 2 - 16, 18}, 13, Color::rgb(102, 102, 102));
  displayMaxPurchaseAmountlable = label({16, 84, width / 2 - 16, 18}, 13, Color::rgb(102, 102, 102));
  biggestAmountCanable = label({16, 120, width - 32, 18}, 13, Color::rgb(102, 102, 102));
  for (const auto& l : {mainTitle, yearRatelable, InvestmentHorizonlable, leastAmountlable, stpAmountLable,
                        displayMaxPurchaseAmountlable, biggestAmountCanable}) {
    content->addSubview(l);
  }
  impl_->content = content;

  impl_->fieldRow = std::make_shared<uikit::View>(Rect{0, 0, width, 50});
  impl_->fieldRow->backgroundColor = Color::white();
  plceHolderTextView = ui::UIPlaceHolderTextView::initWithFrame({16, 0, width - 32, 50});
  plceHolderTextView->setPlaceholderColor(Color::rgb(204, 204, 204));
  plceHolderTextView->setPlaceHolderFont(uikit::Font::system(16));
  plceHolderTextView->textAlignment = uikit::TextAlignment::Center;
  plceHolderTextView->scrollEnabled = false;
  plceHolderTextView->textContainerInset = {12, 0, 10, 0};
  // The number pad takes the place of the system keyboard. Its limit is the same kAmountMaxLength
  // that the delegate enforces, so the two must change together.
  auto keypad = ui::ZQRKeyboardNumber::init();
  keypad->setKeyboardPoint(true);
  keypad->setLimitNumberCount(kAmountMaxLength);
  plceHolderTextView->inputView = keypad;
  impl_->fieldDelegate = std::make_shared<AmountFieldDelegate>(self());
  plceHolderTextView->setDelegate(impl_->fieldDelegate);
  impl_->fieldRow->addSubview(plceHolderTextView);

  // Starts closed at height 0. Clipping hides the label, which keeps its full height inside, while
  // the container opens and closes.
  waringContinerView = std::make_shared<uikit::View>(Rect{0, 0, width, 0});
  waringContinerView->setClipsToBounds(true);
  waringAmountLable = label({16, 0, width - 32, kWarningHeight}, 12, kRed);
  waringAmountLable->hidden = true;
  waringContinerView->addSubview(waringAmountLable);

  impl_->profitRow = std::make_shared<uikit::View>(Rect{0, 0, width, 40});
  expectedProfit = label({16, 10, width - 32, 20}, 14, Color::rgb(51, 51, 51));
  impl_->profitRow->addSubview(expectedProfit);

  promotionInfoView = std::make_shared<uikit::View>(Rect{0, 0, width, kCouponRowHeight});
  promotionInfoView->backgroundColor = Color::white();
  promotionInfoView->setClipsToBounds(true);
  promotionAvaliableCountLabel = label({16, 12, width - 60, 20}, 14, Color::rgb(51, 51, 51));
  disclosureView = std::make_shared<uikit::ImageView>(Rect{width - 30, 15, 8, 14}, uikit::Image::named("arrow_right"));
  // The button covers the whole row and is added last, so it lies over the label and arrow and
  // takes a tap anywhere on the row. The card row further down is built the same way.
  selectPromotionBtn = std::make_shared<uikit::Button>(Rect{0, 0, width, kCouponRowHeight});
  selectPromotionBtn->addTarget<ZQRInvestmentViewController>(
      self(), [](ZQRInvestmentViewController& page, uikit::Control&) { page.promotionSelectAction(); },
      uikit::TouchUpInside);
  for (const auto& v : std::initializer_list<std::shared_ptr<uikit::View>>{promotionAvaliableCountLabel, disclosureView,
                                                                          selectPromotionBtn}) {
    promotionInfoView->addSubview(v);
  }

  bankView = std::make_shared<uikit::View>(Rect{0, 0, width, 60});
  bankView->backgroundColor = Color::white();
  bankImageView = std::make_shared<uikit::ImageView>(Rect{16, 15, 30, 30});
  bankName = label({56, 10, 150, 20}, 15, Color::rgb(51, 51, 51));
  bankIDLable = label({206, 10, 100, 20}, 15, Color::rgb(51, 51, 51));
  bankLImitAmoutLable = label({56, 32, 200, 18}, 12, Color::rgb(102, 102, 102));
  selectPayWayLable = label({16, 20, width - 32, 20}, 15, Color::rgb(51, 51, 51));
  selectPayWayLable->setText("请选择支付银行卡");
  auto cardButton = std::make_shared<uikit::Button>(Rect{0, 0, width, 60});
  cardButton->addTarget<ZQRInvestmentViewController>(
      self(), [](ZQRInvestmentViewController& page, uikit::Control&) { page.seleBankCardClck(); },
      uikit::TouchUpInside);
  for (const auto& v : std::initializer_list<std::shared_ptr<uikit::View>>{bankImageView, bankName, bankIDLable,
                                                                          bankLImitAmoutLable, selectPayWayLable,
                                                                          cardButton}) {
    bankView->addSubview(v);
  }

  impl_->nextRow = std::make_shared<uikit::View>(Rect{0, 0, width, 80});
  nextBtn = std::make_shared<ui::ZQRButton>(Rect{16, 20, width - 32, 44});
  nextBtn->setTitle("下一步");
  nextBtn->buttonType_blue();
  nextBtn->setEnabled(false);
  nextBtn->addTarget<ZQRInvestmentViewController>(
      self(), [](ZQRInvestmentViewController& page, uikit::Control&) { page.nextBtnClick(); }, uikit::TouchUpInside);
  impl_->nextRow->addSubview(nextBtn);

  for (const auto& v : std::initializer_list<std::shared_ptr<uikit::View>>{
           content, impl_->fieldRow, waringContinerView, impl_->profitRow, promotionInfoView, bankView,
           impl_->nextRow}) {
    mainScrollView->addSubview(v);
  }
  // The rows were all created at y 0 and get their places here, which needs every one of them to
  // exist.
  layoutRows();
}

// Stacks the rows under the product block from their current heights, so it must run after each
// height change. The block ends at 64 + 150 = 214, which puts the field at 224, the closed warning
// and the income line at 274, coupons at 314, the card at 358 and the button row at 418; the
// content is then 518 high. An open warning moves everything below it down by 22.
void ZQRInvestmentViewController::layoutRows() {
  double y = impl_->content->frame().maxY() + 10;
  for (const auto& v : std::initializer_list<std::shared_ptr<uikit::View>>{
           impl_->fieldRow, waringContinerView, impl_->profitRow, promotionInfoView, bankView, impl_->nextRow}) {
    auto frame = v->frame();
    frame.origin.y = y;
    v->setFrame(frame);
    y += frame.height();
  }
  mainScrollView->setContentSize({uikit::Screen::width(), y + 20});
}

void ZQRInvestmentViewController::loadBuyPage() {
  // Without a product passed in there is no code to ask for, so the page stays unfilled.
  if (!projectDetailMoel_) return;
  impl_->statePresenter = network::ZQRNetworkStatePresenter::initWithDefaultViews(view());
  impl_->statePresenter->setFrontView(navigationBar);
  std::weak_ptr<ZQRInvestmentViewController> weak = self();
  wealth::ZQRFixedPrefixHeard::fetchBuyPageDetail(
      projectDetailMoel_->displayCode, projectDetailMoel_->venderCode, impl_->statePresenter,
      [weak](bool success, std::shared_ptr<model::ZQRNetworkModel> object) {
        auto page = weak.lock();
        auto product = std::dynamic_pointer_cast<wealth::ZQRProjectDetailModel>(object);
        // A failed request, or an answer of another type, leaves the product and coupon model as
        // they were.
        if (!page || !success || !product) return;
        // Both members are set before the refresh, which dereferences the two of them. A repeated
        // load brings a new coupon model, so the earlier amount and chosen coupon are lost with
        // the old one.
        page->projectVo_ = product;
        page->investmentVCModel_ = ZQRInvestmentVCModel::initWithProBuyPageModel(product);
        page->refeshMainViewData();
      });
}

void ZQRInvestmentViewController::loadCertifiedCard() {
  std::weak_ptr<ZQRInvestmentViewController> weak = self();
  cards::ZQRBankCardNet::fetchUserDefaultBankCard(
      "2", nullptr, [weak](bool success, std::shared_ptr<model::ZQRNetworkModel> object) {
        auto page = weak.lock();
        auto card = std::dynamic_pointer_cast<cards::ZQRBankCardModel>(object);
        if (!page || !success || !card) return;
        // The card goes into the shared user model first, and the row is then redrawn from that
        // model, not from the answer, so it shows the card chosenCard returns.
        session::ZQRUserInfoCenter::share()->userModel->setDefaultBankCard(*card);
        page->reloadBankInfoView();
      });
}

void ZQRInvestmentViewController::afreshNetWorkRequest(const std::shared_ptr<uikit::View>&) { loadBuyPage(); }

// Puts the page back to its state before an amount was entered, with the new product's figures.
// Needs projectVo_ and investmentVCModel_ to be set.
void ZQRInvestmentViewController::refeshMainViewData() {
  const auto& p = *projectVo_;
  setIncome("0.00", kInvestBlue);
  mainTitle->setText(p.displayName);
  yearRatelable->setText("预期年化：" + network::scoreFormat(p.userAnnualRate));
  InvestmentHorizonlable->setText("限期：" + std::to_string(p.period.value_or(0)) + "天");
  leastAmountlable->setText("起投金额：" + yuan(p.minPurchaseAmount) + "元");
  // A product without a cap of its own has none to show: a "0元" here would
  // read as a cap nobody can invest under.
  displayMaxPurchaseAmountlable->setText(
      p.displayMaxPurchaseAmount ? "投资限额：" + yuan(p.displayMaxPurchaseAmount) + "元" : std::string());
  displayMaxPurchaseAmountlable->hidden = !p.displayMaxPurchaseAmount;
  stpAmountLable->setText("递增金额：" + yuan(p.stepAmount) + "元");
  plceHolderTextView->setPlaceholder("起投金额" + yuan(p.minPurchaseAmount) + "元递增金额" + yuan(p.stepAmount) + "元");
  biggestAmountCanable->setText("最大可投金额：" + yuan(cap()) + "元");
  plceHolderTextView->setText("");
  plceHolderTextView->textChanged();
  waringAmountLable->setText("");
  waringAmountLable->hidden = true;
  // The warning row is closed without animation. The rows below it move up when setCouponRowShown,
  // called in both branches further down, runs layoutRows.
  auto warningFrame = waringContinerView->frame();
  warningFrame.size.height = 0;
  waringContinerView->setFrame(warningFrame);
  // Usable once the amount first changes.
  nextBtn->setEnabled(false);

  const auto& promotions = investmentVCModel_->promotions();
  // With nothing to offer, or a coupon already fixed by the first promotion, there is no choice to
  // make and the row goes away. A fixed coupon is still carried to step two, by its id and
  // selected mark alone.
  if (investmentVCModel_->avaliablePromotionCount() == -1 || firstPromotionPreselected()) {
    setCouponRowShown(false);
    ZQRPromotionModel carried;
    if (!promotions.empty()) {
      carried.promotionId = promotions.front().promotionId;
      carried.isSelected = promotions.front().isSelected;
    }
    // Only a promotion with an id is one; an empty model would send an
    // empty feature and show an empty row on the next step.
    if (carried.promotionId && !carried.promotionId->empty()) {
      selectedPromotion_ = carried;
    } else {
      selectedPromotion_.reset();
    }
  } else {
    setCouponRowShown(true);
    // No amount has been judged yet, so the label counts every promotion. The row cannot be tapped
    // until updateSelectedPromotionInfo sees a valid amount other than zero.
    promotionAvaliableCountLabel->setText(std::to_string(promotions.size()) + "张优惠券可用");
    selectPromotionBtn->setEnabled(false);
    disclosureView->hidden = true;
    investmentVCModel_->setSelectedPromotionID(std::nullopt);
    selectedPromotion_.reset();
  }
}

// Largest amount accepted, in fen: the lower of the two limits. With a maximum of 5000000 and a
// display limit of 1000000 it is 1000000; without a display limit the maximum stands. A missing
// maximum counts as 0, so any positive amount is then over the cap.
int64_t ZQRInvestmentViewController::cap() const {
  const auto& p = *projectVo_;
  const int64_t max = p.maxCanInvestAmount.value_or(0);
  if (p.displayMaxPurchaseAmount && *p.displayMaxPurchaseAmount < max) return *p.displayMaxPurchaseAmount;
  return max;
}

// Only the first promotion is looked at: if it is preselected, the coupon is fixed and amount
// changes leave it alone.
bool ZQRInvestmentViewController::firstPromotionPreselected() const {
  const auto& promotions = investmentVCModel_->promotions();
  return !promotions.empty() && promotions.front().preselected();
}

// Height 0 closes the gap in the stack, and hidden takes the row out of sight and touch;
// layoutRows then moves the rows below.
void ZQRInvestmentViewController::setCouponRowShown(bool shown) {
  auto frame = promotionInfoView->frame();
  frame.size.height = shown ? kCouponRowHeight : 0;
  promotionInfoView->setFrame(frame);
  promotionInfoView->hidden = !shown;
  layoutRows();
}

void ZQRInvestmentViewController::setIncome(const std::string& text, Color color) {
  impl_->incomeText = text;
  impl_->incomeColor = color;
  uikit::TextAttributes plain;
  plain.color = Color::rgb(51, 51, 51);
  uikit::TextAttributes value;
  value.color = color;
  uikit::AttributedString line(kProfitPrefix, plain);
  line.append(text, value);
  expectedProfit->setAttributedText(line);
}

const std::string& ZQRInvestmentViewController::incomeText() const { return impl_->incomeText; }
Color ZQRInvestmentViewController::incomeColor() const { return impl_->incomeColor; }

void ZQRInvestmentViewController::reloadBankInfoView() {
  // Without a card the prompt to choose one takes the place of the four card fields, and their old
  // contents stay, hidden.
  const auto card = chosenCard();
  const bool hasCard = card.has_value();
  selectPayWayLable->hidden = hasCard;
  for (const auto& v : std::initializer_list<std::shared_ptr<uikit::View>>{bankImageView, bankName, bankIDLable,
                                                                          bankLImitAmoutLable}) {
    v->hidden = !hasCard;
  }
  if (!hasCard) return;
  bankImageView->setImage(uikit::Image::named(card->bankImage().value_or("")));
  bankName->setText(card->bankName.value_or(""));
  bankIDLable->setText("尾号" + card->lastNo());
  if (auto limit = cardLimit(card)) {
    // The limit is in fen, and one 万元 is 10000 yuan or 1000000 fen, so 5000000 shows as 5万元.
    // Decimal keeps fractions that integer division would drop: 500000 gives 0.5.
    const auto wan = foundation::Decimal::fromInteger(*limit).dividedBy(foundation::Decimal::fromInteger(1000000));
    bankLImitAmoutLable->setText("单笔限额:" + wan.toString() + "万元");
  } else {
    bankLImitAmoutLable->setText("");
  }
}

void ZQRInvestmentViewController::amountDidChange(const std::string& text) {
  // The keypad can be used before the product has loaded, and the steps below dereference both
  // objects.
  if (!projectVo_ || !investmentVCModel_) return;
  const std::string warning = chageMoneyFormat(text);
  // The warning must be shown before the coupons are updated: updateSelectedPromotionInfo reads
  // the label's hidden flag, which would otherwise still describe the previous text.
  showWaringAmountLableWithText(warning);
  updateSelectedPromotionInfo(text, warning);
}

// Returns the warning for an amount, or empty text if it passes, and sets the income line on the
// way. The first failed check wins: card limit, then cap, then minimum, then step. An amount over
// both card limit and cap is therefore reported as over the card limit.
std::string ZQRInvestmentViewController::chageMoneyFormat(const std::string& text) {
  if (text.empty()) {
    setIncome("--", kInvestBlue);
    return "";
  }
  const auto& p = *projectVo_;
  const int64_t fen = yuanToFen(text).value_or(0);
  std::string warning;
  if (auto limit = cardLimit(chosenCard()); limit && fen > *limit) {
    warning = kCardLimitWarning;
  } else if (fen > cap()) {
    // Repeats the comparison in cap() to name the limit that was applied. When the two are equal,
    // the message is the one for the maximum.
    const bool displayCap = p.displayMaxPurchaseAmount && *p.displayMaxPurchaseAmount < p.maxCanInvestAmount.value_or(0);
    warning = displayCap ? kDisplayCapWarning : kCapWarning;
  } else if (fen < p.minPurchaseAmount.value_or(0)) {
    warning = kMinimumWarning;
  }
  if (!warning.empty()) {
    setIncome("--", kInvestBlue);
    return warning;
  }
  // The income is worked out from the yuan text as typed, without coupon money, because a changed
  // amount drops a coupon picked by the user. A failed step check below replaces it with "--".
  setIncome(getIncom(p.userAnnualRate, p.period.value_or(0), text, p.getBearing()), kInvestBlue);
  // The step counts in fen: whole yuan would let 1000.99 pass a 1000-yuan
  // step, and a step below one yuan would divide by zero.
  const int64_t step = p.stepAmount.value_or(0);
  // Steps count from the minimum, not from zero: with a minimum of 100000 and a step of 100000,
  // 1500 yuan leaves (150000 - 100000) % 100000 = 50000 and is refused, while 2000 yuan leaves 0.
  // A missing or zero step allows any amount.
  if (step > 0 && (fen - p.minPurchaseAmount.value_or(0)) % step != 0) {
    setIncome("--", kInvestBlue);
    return kStepWarning;
  }
  return "";
}

void ZQRInvestmentViewController::showWaringAmountLableWithText(const std::string& text) {
  waringAmountLable->setText(text);
  // An empty field shows no warning, so the next button stays enabled and nextBtnClick answers the
  // tap with a prompt.
  const bool show = !text.empty() && !plceHolderTextView->text().empty();
  waringAmountLable->hidden = !show;
  auto frame = waringContinerView->frame();
  // The container moves only when it changes between open and closed; going from one warning to
  // another just swaps the text. layoutRows runs inside the animation so that the lower rows slide
  // along with it.
  if (show && frame.height() <= 0) {
    uikit::ViewAnimation::animate(kAnimation, [this] {
      auto f = waringContinerView->frame();
      f.size.height = kWarningHeight;
      waringContinerView->setFrame(f);
      layoutRows();
    });
  } else if (!show && frame.height() >= 0.01) {
    uikit::ViewAnimation::animate(kAnimation, [this] {
      auto f = waringContinerView->frame();
      f.size.height = 0;
      waringContinerView->setFrame(f);
      layoutRows();
    });
  }
  // The button follows the warning: usable exactly while none shows.
  nextBtn->setEnabled(waringAmountLable->hidden);
}

void ZQRInvestmentViewController::updateSelectedPromotionInfo(const std::string& text, const std::string& warning) {
  if (firstPromotionPreselected()) return;
  // A coupon's rule was checked against the old amount, so each change of amount drops the choice,
  // both here and in the model.
  selectedPromotion_.reset();
  investmentVCModel_->setSelectedPromotionID(std::nullopt);
  const bool valid = waringAmountLable->hidden;
  int64_t amount = 0;
  if (valid) {
    amount = yuanToFen(text).value_or(0);
  } else {
    const auto fen = yuanToFen(text).value_or(0);
    // A refused amount of at least one yuan is marked invalid, which gives no usable coupon: 50
    // yuan under a 1000-yuan minimum is 5000 fen and counts 0. Below 100 fen it is treated as no
    // amount, and all promotions are counted.
    amount = fen >= 100 ? ZQRInvestmentVCModel::kInvalidAmount : ZQRInvestmentVCModel::kNoAmount;
  }
  investmentVCModel_->setProjectFeeAmount(amount);
  showCountText();
  // An emptied field is valid but has amount 0: the label then counts all promotions, yet the row
  // stays closed to taps.
  const bool usable = valid && amount != 0;
  selectPromotionBtn->setEnabled(usable);
  disclosureView->hidden = !usable;
}

void ZQRInvestmentViewController::showCountText() {
  const int64_t count = investmentVCModel_->avaliablePromotionCount();
  // Below 1 covers both 0, where no rule passed, and -1, where the product offers nothing.
  promotionAvaliableCountLabel->setText(count < 1 ? "无可用优惠券" : std::to_string(count) + "张优惠券可用");
}

void ZQRInvestmentViewController::promotionSelectAction() {
  auto nav = navigationController();
  if (!nav || !investmentVCModel_) return;
  auto page = std::make_shared<ZQRCouponSelectViewController>();
  page->hidesBottomBarWhenPushed = true;
  // The chooser shares this model rather than getting a copy, so it works with the amount, count
  // and chosen id of this page. Its answer comes back through popViewControllerWithSelectedCoupon.
  page->data = investmentVCModel_;
  page->delegate = self();
  nav->push(page, true);
}

// Takes the chooser's answer in three cases: a coupon replaces the choice, none after an earlier
// choice clears it and says so, and none without one brings back the count. The id in the model
// changes together with selectedPromotion_, or the chooser would mark another coupon than the one
// sent to step two.
void ZQRInvestmentViewController::popViewControllerWithSelectedCoupon(const std::optional<ZQRPromotionModel>& coupon) {
  if (!investmentVCModel_ || !projectVo_) return;
  if (coupon) {
    selectedPromotion_ = coupon;
    promotionAvaliableCountLabel->setText(coupon->prefValue.value_or("") + coupon->unit.value_or("") + " " +
                                          coupon->name.value_or(""));
    investmentVCModel_->setSelectedPromotionID(coupon->promotionId);
  } else if (selectedPromotion_ && !firstPromotionPreselected()) {
    selectedPromotion_.reset();
    investmentVCModel_->setSelectedPromotionID(std::nullopt);
    promotionAvaliableCountLabel->setText("不使用优惠券");
  } else {
    showCountText();
  }
  // Runs last because it reads the coupon that was just set or cleared.
  changeYield();
}

// Works the income out again after the coupon page, this time with the coupon's money and in red.
// addMoney is in fen, so 500 adds 5.00 to the result; a coupon without it adds nothing.
void ZQRInvestmentViewController::changeYield() {
  const std::string text = plceHolderTextView->text();
  if (text.empty() || !waringAmountLable->hidden) return setIncome("--", kRed);
  const auto& p = *projectVo_;
  const int64_t addMoney = selectedPromotion_ ? selectedPromotion_->addMoney.value_or(0) : 0;
  setIncome(getIncom(p.userAnnualRate, p.period.value_or(0), text, p.getBearing(), addMoney), kRed);
}

void ZQRInvestmentViewController::seleBankCardClck() {
  auto nav = navigationController();
  if (!nav) return;
  shell::ZQRStatistic::zqr_clickName("FixedFinancialBankClick", "ZQRSelectBankViewController");
  auto page = platform::ClassRegistry::shared().create<uikit::ViewController>(
      cards::ZQRSelectBankViewController::kClassName);
  auto chooser = std::dynamic_pointer_cast<cards::ZQRSelectBankViewController>(page);
  if (!chooser) return;
  std::weak_ptr<ZQRInvestmentViewController> weak = self();
  chooser->setSelectBank(chosenCard(), "2", [weak](const cards::ZQRBankCardModel& card) {
    // The choice is stored in the shared user model even if this page has gone; only the redraw
    // needs the page.
    session::ZQRUserInfoCenter::share()->userModel->setSelectBankCard(card);
    if (auto self = weak.lock()) self->reloadBankInfoView();
  });
  nav->push(chooser, true);
}

void ZQRInvestmentViewController::nextBtnClick() {
  if (!session::ZQRUserInfoCenter::share()->isUserLogin() || !projectVo_) return;
  const std::string text = plceHolderTextView->text();
  if (text.empty()) {
    ui::DialogView::showAlertMessage(uikit::Application::shared().keyWindow(), "输入金额", nullptr);
    return;
  }
  const auto fen = yuanToFen(text);
  // Stops before the loading state starts, because from there on only the request's callback ends
  // it.
  if (!fen) return;
  shell::ZQRStatistic::zqr_clickName("FixedFinancialBuyStepOneBuyClick", "ZQRInvestmentStepTwoViewController");
  nextBtn->showloadingView();
  auto page = self();
  // Coupon and amount are copied before the request, so step two gets the values the server was
  // asked about even if the page changes while waiting.
  const std::optional<ZQRPromotionModel> promotion = selectedPromotion_;
  const int64_t amount = *fen;
  wealth::ZQRFixedPrefixHeard::fetchBuyPageSteptTwoDetail(
      projectDetailMoel_ ? projectDetailMoel_->displayCode : projectVo_->displayCode, amount,
      network::ZQRNetworkErrorMessagePresenter::initWithMessageAndMaskView(view()),
      // Step two holds the page until it has run: its push needs the page.
      [page, promotion, amount](bool success, std::shared_ptr<model::ZQRNetworkModel> object) {
        auto model = std::dynamic_pointer_cast<ZQRProjectBuyPageModel>(object);
        if (success && model) {
          auto two = std::make_shared<ZQRInvestmentStepTwoViewController>();
          // The page is filled before it is pushed. An optional, even an empty one, selects the
          // overload for buy-page purchases, not the two-argument one for openers that answer the
          // outcome themselves.
          two->showViewWith(model, amount, promotion);
          if (auto nav = page->navigationController()) nav->push(two, true);
        }
        // Runs after success and failure alike, so a failed request gives the button back for
        // another try.
        page->nextBtn->endlodingView();
      });
}

void ZQRInvestmentViewController::controlTouchDown() {
  if (plceHolderTextView) plceHolderTextView->resignFirstResponder();
}

void ZQRInvestmentViewController::keyboardWillShow(const platform::Notification& notification) {
  // Made once and reused each time the keyboard shows.
  if (!touchControl) {
    touchControl = std::make_shared<uikit::Control>(mainScrollView->bounds());
    touchControl->backgroundColor = Color::clear();
    touchControl->addTarget<ZQRInvestmentViewController>(
        self(), [](ZQRInvestmentViewController& page, uikit::Control&) { page.controlTouchDown(); },
        uikit::TouchDown);
  }
  // Lies beneath the product block and so beneath every row: the rows' buttons still get their
  // taps, and a tap on the bare background closes the keyboard.
  if (!touchControl->superview()) mainScrollView->insertSubviewBelow(touchControl, impl_->content);
  const auto& info = notification.userInfo;
  // Used when the notification carries no usable frame. Otherwise the second of the four frame
  // numbers is taken as the keyboard's top edge.
  double keyboardTop = uikit::Screen::height() - uikit::Keyboard::kHeight;
  if (info.is_object() && info.contains("frameEnd") && info["frameEnd"].is_array() && info["frameEnd"].size() == 4 &&
      info["frameEnd"][1].is_number()) {
    keyboardTop = info["frameEnd"][1].get<double>();
  }
  // Measures the warning row, not the field above it, so that a warning stays in view too. With
  // its bottom at 400 and the keyboard's top at 380, the overlap is 400 + 30 - 380 = 50; zero or
  // less means nothing has to move.
  const auto row = waringContinerView->convertRectTo(waringContinerView->bounds(), nullptr);
  const double overlap = row.maxY() + kKeyboardMargin - keyboardTop;
  if (overlap <= 0) return;
  const auto offset = mainScrollView->contentOffset();
  uikit::ViewAnimation::animate(kAnimation, 0, uikit::ViewAnimation::CurveEaseInOut, [this, offset, overlap] {
    // The row was measured with the current scroll position, so the overlap is added to that
    // offset instead of replacing it.
    mainScrollView->setContentOffset({offset.x, offset.y + overlap});
  });
}

void ZQRInvestmentViewController::keyboardWillHide() {
  // Only taken out of the view; the control itself is kept for the next time. The scroll position
  // returns to the top, not to where it was before the keyboard came.
  if (touchControl) touchControl->removeFromSuperview();
  uikit::ViewAnimation::animate(kAnimation, [this] { mainScrollView->setContentOffset({0, 0}); });
}

}  // namespace qf::buy
