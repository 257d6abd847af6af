/*
 * Takes an amount and a bank card for a current-deposit purchase, checks the amount and starts the
 * payment. viewDidLoad fills the page and asks for the default card and promotion, which updateUI
 * and refrshUI put into bankCardModel and featureStr. While typing, shouldChangeCharacters limits
 * the form of the amount; when editing ends or the button is tapped, returnKeyBoard runs
 * amountMessage and writes its verdict into labelHint. An empty hint is what lets btnClick go on
 * to orderAndPay. weekPayResult shows the outcome, and the agreement link and card chooser open
 * further pages.
 */
#include "features/buy/ZQRCurrentSelectBankCardVC.h"

#include <algorithm>
#include <cctype>

#include "features/buy/ZQRNomoalPayResultsViewController.h"
#include "features/buy/ZQRPayOrderManager.h"
#include "features/buy/ZQRPayTrantsManager.h"
#include "features/buy/ZQRSelectBankTableViewCell.h"
#include "features/buy/ZQRSuccessPayResultViewController.h"
#include "features/cards/ZQRSelectBankViewController.h"
#include "features/holdings/net/ZQRCurrentBankAndCouponModel.h"
#include "features/holdings/net/ZQRNetworkClientCurrent.h"
#include "foundation/DateText.h"
#include "foundation/Decimal.h"
#include "network/NSStringCommon.h"
#include "network/ZQRNetworkErrorMessagePresenter.h"
#include "platform/runtime/ClassRegistry.h"
#include "platform/runtime/NotificationCenter.h"
#include "platform/runtime/RunLoop.h"
#include "platform/ui/Image.h"
#include "platform/ui/LayoutResources.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TapGestureRecognizer.h"
#include "platform/ui/Utf16.h"
#include "session/ZQRUserInfoCenter.h"
#include "shell/services/ZQRStatistic.h"
#include "shell/startup/ZQRMainViewController.h"
#include "ui/ZQRKeyboardNumber.h"
#include "web/ZQRWebViewController.h"
#include "web/ZQRWebViewUtils.h"

namespace qf::buy {
namespace {

using uikit::Color;
using uikit::Rect;

constexpr double kNavigationHeight = 64;
// Height of everything on the page but the agreement text.
constexpr double kFixedContent = 452;
// Screens up to this height get a smaller gap under the button and more room for the agreement
// text in layoutContent.
constexpr double kSmallScreen = 480;
constexpr double kButtonHeight = 44;
constexpr int64_t kCurrentRecords = 1;

std::shared_ptr<uikit::Label> selectCardLabel(Rect frame, double size, Color color) {
  auto label = std::make_shared<uikit::Label>(frame);
  label->font = uikit::Font::system(size);
  label->textColor = color;
  return label;
}

// The page's layout: a scroll view holding the content view with the
// product, the card row, the amount, its message, the agreements and the
// buy button.
uikit::LayoutLoad buildSelectCardLayout(const std::shared_ptr<uikit::Responder>& owner) {
  const double width = uikit::Screen::width();
  const double height = uikit::Screen::height();
  auto scroll = std::make_shared<uikit::ScrollView>(Rect{0, 0, width, height});
  auto main = std::make_shared<uikit::View>(Rect{0, 0, width, height});
  main->backgroundColor = Color::rgb(243, 243, 243);
  scroll->addSubview(main);
  auto name = selectCardLabel(Rect{16, kNavigationHeight + 16, width - 32, 20}, 16, Color::rgb(51, 51, 51));
  auto rate = selectCardLabel(Rect{16, kNavigationHeight + 42, width - 32, 18}, 13, Color::rgb(102, 102, 102));
  auto row = std::make_shared<uikit::View>(Rect{0, kNavigationHeight + 76, width, 60});
  row->backgroundColor = Color::white();
  auto icon = std::make_shared<uikit::ImageView>(Rect{16, 15, 30, 30});
  auto bankName = selectCardLabel(Rect{56, 10, 150, 20}, 15, Color::rgb(51, 51, 51));
  auto bankCard = selectCardLabel(Rect{56, 32, 150, 18}, 12, Color::rgb(102, 102, 102));
  auto bankLimit = selectCardLabel(Rect{width - 196, 20, 170, 20}, 12, Color::rgb(102, 102, 102));
  bankLimit->textAlignment = uikit::TextAlignment::Right;
  // Fills the whole row with a white background and is added last, so while shown it covers the
  // icon and the card labels beneath it.
  auto prompt = selectCardLabel(Rect{16, 0, width - 32, 60}, 15, Color::rgb(51, 51, 51));
  prompt->setText("请选择银行卡");
  prompt->backgroundColor = Color::white();
  prompt->hidden = true;
  for (const auto& view : {std::static_pointer_cast<uikit::View>(icon), std::static_pointer_cast<uikit::View>(bankName),
                           std::static_pointer_cast<uikit::View>(bankCard),
                           std::static_pointer_cast<uikit::View>(bankLimit),
                           std::static_pointer_cast<uikit::View>(prompt)}) {
    row->addSubview(view);
  }
  auto field = std::make_shared<ui::ZQRTextFieldForbid>(Rect{16, kNavigationHeight + 152, width - 32, 44});
  field->backgroundColor = Color::white();
  auto hint = selectCardLabel(Rect{16, kNavigationHeight + 200, width - 32, 18}, 12, Color::rgb(255, 84, 84));
  auto agree = std::make_shared<uikit::Button>(Rect{16, kNavigationHeight + 228, 20, 20});
  auto agreement = ui::ZQRSImplifyTextLink::initWithFrame(Rect{44, kNavigationHeight + 228, width - 87, 20});
  agreement->font = uikit::Font::system(12);
  auto next = std::make_shared<ui::ZQRButton>(Rect{16, height - 20 - kButtonHeight, width - 32, kButtonHeight});
  next->setTitle("立即购买");
  for (const auto& view : {std::static_pointer_cast<uikit::View>(name), std::static_pointer_cast<uikit::View>(rate),
                           row, std::static_pointer_cast<uikit::View>(field),
                           std::static_pointer_cast<uikit::View>(hint), std::static_pointer_cast<uikit::View>(agree),
                           std::static_pointer_cast<uikit::View>(agreement),
                           std::static_pointer_cast<uikit::View>(next)}) {
    main->addSubview(view);
  }
  // These constraints are handed to the page because layoutContent changes their constants once
  // the height of the agreement text is known.
  auto mainHeight = uikit::LayoutConstraint::size(main, uikit::LayoutAttribute::Height, height);
  // Ties the bottom of the content to 20 below the button, the same gap the button's frame starts
  // with.
  auto bottom = uikit::LayoutConstraint::make(main, uikit::LayoutAttribute::Bottom, uikit::LayoutRelation::Equal, next,
                                              uikit::LayoutAttribute::Bottom, 1, 20);
  auto labelHeight = uikit::LayoutConstraint::size(agreement, uikit::LayoutAttribute::Height, 20);

  uikit::LayoutLoad load;
  load.topLevelObjects.push_back(scroll);
  load.connect("viewMain", main);
  load.connect("mScrollViewHeight", mainHeight);
  load.connect("btnSpaceBottom", bottom);
  // Only an owner of the page class gets its fields filled; the named connections of the load are
  // made for every owner.
  if (auto page = std::dynamic_pointer_cast<ZQRCurrentSelectBankCardVC>(owner)) {
    page->scrollView = scroll;
    page->viewMain = main;
    page->labelName = name;
    page->labelEaring7 = rate;
    page->bankRow = row;
    page->imageBank = icon;
    page->labelBankName = bankName;
    page->labelBankCard = bankCard;
    page->labelBankLimit = bankLimit;
    page->labelSeletBankCard = prompt;
    page->mTextField = field;
    page->labelHint = hint;
    page->btnAgree = agree;
    page->agreementLabel = agreement;
    page->btnNext = next;
    page->mScrollViewHeight = mainHeight;
    page->btnSpaceBottom = bottom;
    page->agreementHeight = labelHeight;
  }
  return load;
}

// Runs the registration during static initialisation, so the class and layout names are known
// without a call from elsewhere.
[[maybe_unused]] const bool registeredZQRCurrentSelectBankCardVC = [] {
  ZQRCurrentSelectBankCardVC::registerPage();
  return true;
}();

// isdigit is undefined for negative values, which a plain char can hold for bytes of Chinese text,
// hence the cast.
bool isDigit(char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; }

// A missing amount reads as "0", so callers can always treat the result as a number.
std::string fenText(const std::optional<int64_t>& fen) { return std::to_string(fen.value_or(0)); }

// A missing date gives an empty text, which leaves the line under that step blank.
std::string startDayText(const std::optional<foundation::Date>& date) {
  return date ? foundation::DateText::format(*date, "yyyy-MM-dd", foundation::DateText::Regime::Fixed) : std::string();
}

}  // namespace

void ZQRCurrentSelectBankCardVC::registerPage() {
  uikit::LayoutResources::registerLayout(kClassName, buildSelectCardLayout);
  platform::ClassRegistry::shared().registerType<ZQRCurrentSelectBankCardVC, uikit::ViewController>(
      kClassName, "ZQRMyNavigationBarViewController");
}

// Converts yuan text to a whole number of fen, also as text: "12.345" becomes 1234.5 and then
// "1234". Text that is not a number gives no value, which callers must tell apart from 0.
std::optional<std::string> ZQRCurrentSelectBankCardVC::fenOfYuan(const std::string& yuan) {
  const auto fen = foundation::Decimal::fromString(yuan).multipliedBy(foundation::Decimal::fromInteger(100));
  if (fen.isNaN()) return std::nullopt;
  std::string text = fen.toString();
  // Whole fen only: anything past two decimals is cut.
  if (const auto point = text.find('.'); point != std::string::npos) text.erase(point);
  // Cutting at the point can leave nothing, or only a sign, when no digit stands before it; both
  // count as 0.
  if (text.empty() || text == "-") text = "0";
  return text;
}

void ZQRCurrentSelectBankCardVC::viewDidLoad() {
  ZQRMyNavigationBarViewController::viewDidLoad();
  auto load = uikit::LayoutResources::load(kClassName, sharedController());
  // Index 0 puts the content behind the views the base class may already have added.
  if (scrollView) view()->insertSubview(scrollView, 0);
  isSelect = true;
  std::weak_ptr<ZQRCurrentSelectBankCardVC> weak = self();
  if (btnNext) {
    btnNext->buttonType_blue();
    // Starts disabled because the amount is still empty; returnKeyBoard enables it once there is
    // text and the box is ticked.
    btnNext->setEnabled(false);
    btnNext->addAction(
        [weak](uikit::Control&) {
          if (auto page = weak.lock()) page->btnClick();
        },
        uikit::TouchUpInside);
  }
  if (btnAgree) {
    btnAgree->setImage(uikit::Image::named("agreement_focus"));
    btnAgree->addAction(
        [weak](uikit::Control&) {
          if (auto page = weak.lock()) page->btnAgreeClick();
        },
        uikit::TouchUpInside);
  }
  if (model_) {
    if (labelName) labelName->setText(model_->projectName);
    if (labelEaring7) labelEaring7->setText("昨日年化：" + model_->minAnnualRate + "%~" + model_->maxAnnualRate + "%");
    const std::string minimum = network::fenToYuanTrim(fenText(model_->minPurchaseAmount));
    if (mTextField) {
      // With a step missing or no larger than 1 fen, every whole fen amount fits, so the hint
      // names the minimum alone.
      mTextField->placeholder = model_->stepAmount.value_or(0) <= 1
                                    ? minimum + "元起投"
                                    : minimum + "元起投," + network::fenToYuanTrim(fenText(model_->stepAmount)) + "元递增";
    }
  }
  // Sets the final height of viewMain, and so must come before touchControl below copies its
  // bounds.
  layoutContent();
  loadDataFromService();
  if (mTextField) {
    mTextField->setDelegate(std::static_pointer_cast<uikit::TextField::Delegate>(self()));
    mTextField->addAction(
        [weak](uikit::Control&) {
          if (auto page = weak.lock()) page->textFiledDidChange();
        },
        uikit::EditingChanged);
    // All these touch events lead to textfieldRegistFrist, so however a touch on the field ends,
    // the caret returns to the end.
    mTextField->addAction(
        [weak](uikit::Control&) {
          if (auto page = weak.lock()) page->textfieldRegistFrist();
        },
        uikit::TouchDown | uikit::TouchUpInside | uikit::TouchUpOutside | uikit::TouchCancel);
    // The amount is typed on the app's own number pad, with the decimal point switched on and its
    // own limit on the count of characters.
    auto keypad = ui::ZQRKeyboardNumber::make<>();
    keypad->setKeyboardPoint(true);
    keypad->setLimitNumberCount(kKeypadLimit);
    mTextField->inputView = keypad;
  }
  if (viewMain) {
    // A control the size of the content catches touches on empty space and closes the keyboard. At
    // index 0 it lies behind the other views, so the field, buttons and card row still get theirs.
    touchControl = std::make_shared<uikit::Control>(viewMain->bounds());
    touchControl->addAction(
        [weak](uikit::Control&) {
          if (auto page = weak.lock()) page->touchDowncontrol();
        },
        uikit::TouchDown);
    viewMain->insertSubview(touchControl, 0);
  }
  if (bankRow) {
    auto tap = std::make_shared<uikit::TapGestureRecognizer>();
    tap->addAction([weak](uikit::GestureRecognizer& g) {
      auto page = weak.lock();
      // The recogniser may report other states too; only the end of a tap opens the chooser, so it
      // is not pushed twice.
      if (page && g.state() == uikit::GestureRecognizer::State::Ended) page->tapSelectBankCard();
    });
    bankRow->addGestureRecognizer(tap);
  }
}

// Makes the page tall enough for the agreement text. On a screen 667 high, 667 - 452 leaves 215
// for the text; a text of 300 needs 85 more, so the content becomes 752 high and, with the gap of
// 20, the button sits at 752 - 20 - 44 = 688.
void ZQRCurrentSelectBankCardVC::layoutContent() {
  const double width = uikit::Screen::width();
  const double height = uikit::Screen::height();
  if (agreementLabel && model_ && model_->projectContracts) {
    agreementText_ = ZQRAgreementText::make(*model_->projectContracts);
    agreementText_.showIn(*agreementLabel, width - 87, kLineSpacing);
    agreementLabel->limitHeight = height;
    agreementLabel->delegate = std::static_pointer_cast<ui::ZQRSImplifyTextLinkDelegate>(self());
  }
  // Read after showIn, since the label's height depends on the text just laid out.
  const double labelHeight = agreementLabel ? agreementLabel->height() : 0;
  if (agreementHeight) agreementHeight->setConstant(labelHeight);
  if (agreementLabel) {
    const auto f = agreementLabel->frame();
    agreementLabel->setFrame(Rect{f.x(), f.y(), width - 87, labelHeight});
  }
  double freeHeight = height - kFixedContent;
  // At a height of 480 the free space is 480 - 452 + 65 = 93, and the button keeps a gap of 5
  // instead of 20.
  if (height <= kSmallScreen) {
    if (btnSpaceBottom) btnSpaceBottom->setConstant(5);
    freeHeight += 65;
  }
  double contentHeight = height;
  // Only the excess is added, so a short text leaves the content exactly as high as the screen.
  if (labelHeight > freeHeight) contentHeight += labelHeight - freeHeight;
  if (mScrollViewHeight) mScrollViewHeight->setConstant(contentHeight);
  if (viewMain) viewMain->setFrame(Rect{0, 0, width, contentHeight});
  if (scrollView) scrollView->setContentSize({width, contentHeight});
  // Placed from the gap actually in force, so the frame agrees with the constraint set above.
  if (btnNext) {
    const double space = btnSpaceBottom ? btnSpaceBottom->constant() : 20;
    btnNext->setFrame(Rect{16, contentHeight - space - kButtonHeight, width - 32, kButtonHeight});
  }
}

// Asks for the user's default card and promotions for displayCode_. The reply may come after the
// page is gone, so the completion holds it weakly and then does nothing.
void ZQRCurrentSelectBankCardVC::loadDataFromService() {
  auto presenter = network::ZQRNetworkErrorMessagePresenter::initWithMessageAndMaskViewActivityView(view());
  std::weak_ptr<ZQRCurrentSelectBankCardVC> weak = self();
  holdings::ZQRNetworkClientCurrent::fetchProjectCurrentDefaultBankAndCoupon(
      displayCode_, presenter, [weak](bool success, std::shared_ptr<model::ZQRNetworkModel> object) {
        auto page = weak.lock();
        if (!page) return;
        if (!success) {
          // Without a reply no card is known, so the prompt asks the user to choose one.
          if (page->labelSeletBankCard) page->labelSeletBankCard->hidden = false;
          return;
        }
        // A reply without data holds neither a card nor a promotion.
        auto reply = std::dynamic_pointer_cast<holdings::ZQRCurrentBankAndCouponModel>(object);
        page->updateUI(reply ? *reply : holdings::ZQRCurrentBankAndCouponModel());
      });
}

// Takes over the reply: the default card goes to the shared user model, even when there is none,
// and then to the card row.
void ZQRCurrentSelectBankCardVC::updateUI(const holdings::ZQRCurrentBankAndCouponModel& reply) {
  session::ZQRUserInfoCenter::share()->userModel->setDefaultBankCard(reply.defaultBank);
  // Only the first promotion is looked at.
  if (reply.promotions && !reply.promotions->empty()) {
    const auto& first = reply.promotions->front();
    // A promotion counts only if it is marked as preselected and has an ID. An ID of "A1" is kept
    // as "promotion:A1", which btnBuyClick passes on with the order.
    if (first.preselected() && first.promotionId && !first.promotionId->empty()) featureStr = "promotion:" + *first.promotionId;
  }
  refrshUI(reply.defaultBank);
}

// Shows a card that came from the service or from the chooser. Without a card only the prompt
// appears, and bankCardModel keeps its earlier value.
void ZQRCurrentSelectBankCardVC::refrshUI(const std::optional<cards::ZQRBankCardModel>& card) {
  if (!card) {
    if (labelSeletBankCard) labelSeletBankCard->hidden = false;
    return;
  }
  if (labelSeletBankCard) labelSeletBankCard->hidden = true;
  // amountMessage takes the bank limit from this copy, so it must change together with the labels.
  bankCardModel = card;
  if (labelBankName) labelBankName->setText(card->bankName.value_or(""));
  if (labelBankCard) labelBankCard->setText("尾号" + card->lastNo());
  if (labelBankLimit) labelBankLimit->setText(ZQRSelectBankTableViewCell::getAmout(card->singleLimitFen()));
  if (imageBank) imageBank->setImage(uikit::Image::named(card->bankImage().value_or("")));
}

// Decides on a change before it reaches the field, judging the text as it stands and the new
// characters. The tests build on each other: deletion first, then the length limit, the point, the
// leading zero and last the decimals.
bool ZQRCurrentSelectBankCardVC::shouldChangeCharacters(uikit::TextField& field, uikit::TextRange range,
                                                        const std::string& string) {
  if (labelHint) labelHint->setText("");
  // An empty replacement is a deletion and is always allowed, or a full field could not be
  // corrected.
  if (string.empty()) return true;
  const std::string& text = field.text();
  const auto point = text.find('.');
  // Once the whole part is full, a point is the only way on, since decimals do not lengthen it.
  if (text.size() >= kMaxIntegerDigits && point == std::string::npos) return string == ".";
  const char first = string.front();
  if (!isDigit(first) && first != '.') return false;
  // One point at most, and not as the first character, so ".5" has to be typed as "0.5".
  if (first == '.') return !text.empty() && point == std::string::npos;
  // After a lone 0 just a point may follow, which was allowed above; this keeps out amounts such
  // as "05".
  if (text == "0") return false;
  if (point != std::string::npos) {
    // Allows two decimals. In "12.3" the point is at 2 and the next character at 4, a distance of
    // 2, which is accepted; in "12.34" the distance is 3 and refused. The casts to signed keep a
    // place before the point negative instead of huge.
    return static_cast<int64_t>(range.location) - static_cast<int64_t>(point) < 3;
  }
  return true;
}

void ZQRCurrentSelectBankCardVC::textFieldDidEndEditing(uikit::TextField&) { returnKeyBoard(); }

void ZQRCurrentSelectBankCardVC::textFiledDidChange() {
  // The old message no longer fits the changed amount; a new one appears when the amount is next
  // checked.
  if (labelHint) labelHint->setText("");
}

void ZQRCurrentSelectBankCardVC::textfieldRegistFrist() {
  if (!mTextField) return;
  // Typing always goes to the end, so an amount keeps its digit limits.
  if (mTextField->isEditing()) mTextField->resignFirstResponder();
  // A zero-length range at the UTF-16 length of the text puts the caret after the last character
  // without selecting anything.
  mTextField->setSelectedRange(uikit::TextRange{uikit::utf16::length(mTextField->text()), 0});
}

void ZQRCurrentSelectBankCardVC::touchDowncontrol() { view()->endEditing(true); }

// Returns the reason the typed amount is refused, or an empty text if it is accepted. The field
// holds yuan while the model's limits are in fen, so the comparisons scale the text by 100. The
// tests run in order and the first that fails decides the message.
std::string ZQRCurrentSelectBankCardVC::amountMessage() const {
  const std::string text = mTextField ? mTextField->text() : std::string();
  const std::string minimum = fenText(model_ ? model_->minPurchaseAmount : std::nullopt);
  if (text.empty()) return "最低起投金额" + network::moneyFormatTrimWithComma(minimum) + "元";
  const int toMinimum = network::multiplied100CompareWith(text, minimum);
  if (toMinimum < 0) return "最小投资金额为" + network::moneyFormatTrimWithComma(minimum) + "元";
  if (toMinimum == 0) return "";
  if (bankCardModel) {
    // The limit is tested only when a card is chosen and states one; a missing limit does not hold
    // the amount back.
    if (auto limit = bankCardModel->singleLimitFen(); limit && network::multiplied100CompareWith(text, *limit) > 0) {
      return "投资金额超过银行限额，请重新填写或更换银行卡支付";
    }
  }
  // A missing stock or maximum reads 0 and refuses every amount.
  const int64_t stock = model_ ? model_->usableStock.value_or(0) : 0;
  const int64_t maximum = model_ ? model_->maxPurchaseAmount.value_or(0) : 0;
  const std::string stockText = std::to_string(stock);
  const std::string maximumText = std::to_string(maximum);
  if (network::multiplied100CompareWith(text, stockText) > 0 ||
      network::multiplied100CompareWith(text, maximumText) > 0) {
    // Names the smaller of the two bounds, the one that really applies: with a stock of 500000 fen
    // and a maximum of 300000 fen, the message is made from 300000.
    return "最大投资金额为" + network::moneyFormatTrimWithComma(std::to_string(std::min(stock, maximum))) + "元";
  }
  const int64_t step = model_ ? model_->stepAmount.value_or(0) : 0;
  // A missing or zero step means no step rule, and skipping it also avoids a remainder by zero.
  if (step > 0) {
    const auto fen = fenOfYuan(text);
    const int64_t amount = fen ? std::stoll(*fen) : 0;
    const int64_t base = model_ ? model_->minPurchaseAmount.value_or(0) : 0;
    // Steps count from the minimum, not from zero. With a minimum of 10000 fen and a step of 1000,
    // "105" gives 10500 - 10000 = 500 and is refused, while "120" gives 2000 and passes.
    if ((amount - base) % step != 0) {
      return "递增金额为" + network::moneyFormatTrimWithComma(std::to_string(step)) + "元";
    }
  }
  return "";
}

// Brings the button and the hint up to date with the field. Enabling needs both text and a ticked
// box; missing text alone is enough to disable.
void ZQRCurrentSelectBankCardVC::returnKeyBoard() {
  const bool hasText = mTextField && mTextField->hasText();
  if (btnNext) {
    if (hasText && !btnNext->enabled() && isSelect) btnNext->setEnabled(true);
    if (!hasText && btnNext->enabled()) btnNext->setEnabled(false);
  }
  const std::string message = amountMessage();
  if (labelHint) labelHint->setText(message);
  // The keyboard closes only for an accepted amount, so a refused one can be corrected at once.
  // The editing test avoids closing a field that is already closed.
  if (message.empty() && mTextField && mTextField->isEditing()) mTextField->resignFirstResponder();
}

// Typing clears the hint, so an empty hint proves nothing until returnKeyBoard has checked the
// amount again; only then is it read as the verdict.
void ZQRCurrentSelectBankCardVC::btnClick() {
  returnKeyBoard();
  if (labelHint && !labelHint->text().empty()) return;
  btnBuyClick();
}

void ZQRCurrentSelectBankCardVC::btnBuyClick() {
  shell::ZQRStatistic::zqr_clickName("ZQRCurrentBuySureVC_buyNow", std::nullopt);
  // An empty field is sent as 0, and so is the amount of a page that has no field.
  if (mTextField && mTextField->text().empty()) mTextField->setText("0");
  if (!model_) return;
  // The member pointer names the order field of this page, from which weekPayResult later reads
  // the confirmation and interest dates.
  orderAndPay(self(), *model_, mTextField ? mTextField->text() : "0", featureStr.value_or(""),
              &ZQRCurrentSelectBankCardVC::orderModel);
}

// Opens the result page for a finished payment: status 0 gets the success page with its three
// steps, any other status the general page with a message.
void ZQRCurrentSelectBankCardVC::weekPayResult(int64_t status, const nlohmann::json& dic) {
  shell::ZQRStatistic::zqr_exposeName("ZQRWalletPayResultExpose");
  // Anything but an object is replaced by an empty one, because value below throws when called on
  // another JSON type.
  const nlohmann::json result = dic.is_object() ? dic : nlohmann::json::object();
  // The manager pops this page once the result shows, so the buttons act on
  // the stack the page was in.
  std::weak_ptr<uikit::NavigationController> weakNav = navigationController();
  // Goes back to the page registered for the continue action. The target is looked up before the
  // pop so that its class name can be recorded; without a stack or a top page nothing happens.
  auto returnToContinue = [weakNav] {
    auto nav = weakNav.lock();
    if (!nav || !nav->topViewController()) return;
    auto& returns = ZQRPayTrantsManager::sharePayTrantsManager();
    auto target = returns.getPopVCWithActionType(ZQRPayTrantsManager::kContinue);
    shell::ZQRStatistic::zqr_clickName("ZQRWalletPayResultClick",
                                       target ? std::optional<std::string>(target->className()) : std::nullopt);
    popViewControllWithActionType(*nav->topViewController(), ZQRPayTrantsManager::kContinue);
  };
  auto& centre = platform::NotificationCenter::defaultCenter();
  if (status == 0) {
    // The payment time comes from the reply if it is text that can be read as a date. In all other
    // cases paidAt stays empty and the current time is used below.
    std::string paidAt;
    if (result.contains("processTime") && result["processTime"].is_string()) {
      if (auto date = foundation::DateText::readModelDate(result["processTime"].get<std::string>())) {
        paidAt = foundation::DateText::format(*date, "yyyy-MM-dd HH:mm:ss", foundation::DateText::Regime::Fixed);
      }
    }
    if (paidAt.empty()) {
      paidAt = foundation::DateText::format(platform::RunLoop::main().wallNow(), "yyyy-MM-dd HH:mm:ss",
                                         foundation::DateText::Regime::Fixed);
    }
    // Each inner pair of a key and a value makes nlohmann build an object, so this is an array of
    // three objects with title and subtitle. Without an order the last two subtitles are empty.
    const nlohmann::json steps = nlohmann::json::array(
        {{{"title", "支付完成"}, {"subtitle", paidAt}},
         {{"title", "份额确认"}, {"subtitle", startDayText(orderModel ? orderModel->confirmTime : std::nullopt)}},
         {{"title", "开始计息"}, {"subtitle", startDayText(orderModel ? orderModel->effectTime : std::nullopt)}}});
    auto success = std::make_shared<ZQRSuccessPayResultViewController>();
    success->showBankDic(result);
    success->showResultwithShwoTitlesArray(steps, 1, "支付结果");
    success->showViewControllerBtnClickBlock([returnToContinue, &centre](int64_t tag) {
      // Button 0 switches the main page to another tab through a notification, button 1 returns to
      // the continue page, and other tags do nothing.
      if (tag == 0) return centre.post(shell::ZQRMainViewController::kSelectIndexNotification, nlohmann::json(shell::ZQRMainViewController::kMineTabIndex));
      if (tag == 1) returnToContinue();
    });
    return;
  }
  auto other = std::make_shared<ZQRNomoalPayResultsViewController>();
  // A missing message yields JSON null, which fails the text test like any other type and is
  // passed on as an empty text.
  const auto message = result.value("error_message", nlohmann::json());
  other->showPayResultWith(status, message.is_string() ? message.get<std::string>() : std::string(), kOrderType);
  other->showViewControllerBtnClickBlock([status, returnToContinue, &centre](int64_t) {
    // For statuses 1 and 3 the button leads to the transaction records; for the others it returns
    // to the continue page.
    if (status == 1 || status == 3) {
      return centre.post(shell::ZQRMainViewController::kTransactionRecordsNotification, nlohmann::json(kCurrentRecords));
    }
    returnToContinue();
  });
}

void ZQRCurrentSelectBankCardVC::popLastVC() {
  if (auto nav = navigationController()) nav->popToRoot(true);
}

void ZQRCurrentSelectBankCardVC::btnAgreeClick() {
  isSelect = !isSelect;
  if (btnAgree) btnAgree->setImage(uikit::Image::named(isSelect ? "agreement_focus" : "agreement_normal"));
  // The tick alone is not enough: without an amount the button stays disabled, and returnKeyBoard
  // enables it later if the box is still ticked.
  if (btnNext) btnNext->setEnabled(isSelect && mTextField && mTextField->hasText());
}

void ZQRCurrentSelectBankCardVC::coreLabel(ui::ZQRSImplifyTextLink&, const std::string&, uikit::TextRange range) {
  openAgreement(agreementText_, range, sharedController());
}

// Opens the contract behind a tapped stretch of agreement text. It is static and takes the text
// and page as arguments so that other purchase pages can use it; a range without a contract or a
// page outside a navigation stack does nothing.
void ZQRCurrentSelectBankCardVC::openAgreement(const ZQRAgreementText& agreements, uikit::TextRange range,
                                               const std::shared_ptr<uikit::ViewController>& page) {
  const auto contract = agreements.contractAt(range);
  auto nav = page ? page->navigationController() : nullptr;
  if (!contract || !nav) return;
  auto web = web::ZQRWebViewUtils().createWebViewWithUrl(contract->contractUrl, contract->contractName);
  if (!web) return;
  // Scaling is switched on only for a page of this class that does not report a UIWebView; any
  // other page is pushed as it is.
  if (auto webPage = std::dynamic_pointer_cast<web::ZQRWebViewController>(web); webPage && !webPage->isUIWebView()) {
    webPage->setScalesPageToFit(true);
  }
  nav->push(web, true);
}

// Opens the card chooser with the current card. The chooser is created by class name through the
// registry, and nothing is pushed if the name gives no such page.
void ZQRCurrentSelectBankCardVC::tapSelectBankCard() {
  shell::ZQRStatistic::zqr_clickName("IdCurrentFinancialBankClick", kChooserClass);
  auto chooser = std::dynamic_pointer_cast<cards::ZQRSelectBankViewController>(
      platform::ClassRegistry::shared().create<uikit::ViewController>(kChooserClass));
  auto nav = navigationController();
  if (!chooser || !nav) return;
  std::weak_ptr<ZQRCurrentSelectBankCardVC> weak = self();
  chooser->setSelectBank(bankCardModel, "1", [weak](const cards::ZQRBankCardModel& card) {
    // The chosen card is stored in the shared user model even if this page is gone by then; the
    // labels and bankCardModel follow only while it exists.
    session::ZQRUserInfoCenter::share()->userModel->setSelectBankCard(card);
    if (auto page = weak.lock()) page->refrshUI(card);
  });
  nav->push(chooser, true);
}

}  // namespace qf::buy
