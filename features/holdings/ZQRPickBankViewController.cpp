/*
 * Lets the user settle how much of a current deposit to redeem and hands the amount to the trade
 * password page. Loading the view builds the layout, wires the callbacks and then compares the
 * amount redeemable now, the daily limit and the minimum to choose between a typed amount, a fixed
 * full amount and nothing at all. Each edit is filtered before it enters the field and judged
 * afterwards, which switches the next button. Limits and the committed amount are in fen while the
 * field shows yuan, hence the factor of 100. The detail model has to be set before the view loads,
 * since the limits are read from it there.
 */
#include "features/holdings/ZQRPickBankViewController.h"

#include <mutex>

#include "features/holdings/ZQRRedeemTradePasswordViewController.h"
#include "features/holdings/net/ZQRcurrentDepositDetailModel.h"
#include "network/NSStringCommon.h"
#include "platform/runtime/ClassRegistry.h"
#include "platform/ui/LayoutResources.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TapGestureRecognizer.h"
#include "shell/services/ZQRConstant.h"
#include "shell/services/ZQRStatistic.h"
#include "ui/ZQRKeyboardNumber.h"
#include "web/ZQRWebViewUtils.h"

namespace qf::holdings {

using foundation::Decimal;
using uikit::Color;
using uikit::Rect;

namespace {

const Color kButtonGrey = Color::rgb(181, 195, 206);
const Color kButtonBlue = Color::rgb(33, 143, 255);
const Color kLineGrey = Color::rgb(152, 152, 152);
const Color kLineRed = Color::rgb(244, 93, 74);

// Keeps a missing amount missing instead of turning it into zero, so that dealWithRedeemMoneyLogic
// can tell an absent daily limit from one that was given.
std::optional<Decimal> decimal(const std::optional<int64_t>& fen) {
  if (!fen) return std::nullopt;
  return Decimal::fromInteger(*fen);
}

// Both helpers take fen and leave out the unit, so callers append 元 where the text needs it.
std::string trimmed(const Decimal& fen) { return network::moneyFormatTrimWithComma(fen.toString()); }
std::string grouped(const Decimal& fen) { return network::moneyFormatPointChange(fen.toString()); }

// The amount in process, the caption under it, the amount field with its
// judgement line, and the next button.
uikit::LayoutLoad buildRedeemAmountPage(const std::shared_ptr<uikit::Responder>& owner) {
  // Widths are set so that the right margin stays 16: on a screen 375 wide the amount field starts
  // at 96, is 263 wide and ends at 359.
  const double width = uikit::Screen::width();
  auto content = std::make_shared<uikit::View>(uikit::Screen::bounds());
  auto name = std::make_shared<uikit::Label>(Rect{16, 16, width - 32, 20});
  name->font = uikit::Font::system(16);
  name->textColor = Color::rgb(51, 51, 51);
  auto processingCaption = std::make_shared<uikit::Label>(Rect{16, 48, 120, 18});
  processingCaption->setText("处理中金额");
  processingCaption->font = uikit::Font::system(14);
  auto processing = std::make_shared<uikit::Label>(Rect{136, 48, width - 152, 18});
  processing->font = uikit::Font::system(14);
  processing->textAlignment = uikit::TextAlignment::Right;
  auto tip = std::make_shared<uikit::Label>(Rect{16, 70, width - 32, 16});
  tip->font = uikit::Font::system(11);
  tip->textColor = Color::rgb(153, 153, 153);
  auto amountCaption = std::make_shared<uikit::Label>(Rect{16, 104, 80, 44});
  amountCaption->setText("赎回金额");
  auto field = std::make_shared<ui::ZQRTextFieldForbid>(Rect{96, 104, width - 112, 44});
  field->font = uikit::Font::system(16);
  auto judgement = std::make_shared<uikit::Label>(Rect{16, 152, width - 32, 18});
  judgement->font = uikit::Font::system(12);
  auto next = std::make_shared<uikit::Button>(Rect{16, 196, width - 32, 44});
  next->setTitle("下一步");
  next->setTitleColor(Color::white());
  // The element type is spelled out because the labels, the field and the button have different
  // pointer types, from which a plain braced list could not deduce one.
  for (const auto& v : std::initializer_list<std::shared_ptr<uikit::View>>{
           name, processingCaption, processing, tip, amountCaption, field, judgement, next}) {
    content->addSubview(v);
  }
  uikit::LayoutLoad load;
  load.topLevelObjects.push_back(content);
  // The outlets are filled only when the owner is this page; viewDidLoad dereferences them
  // straight after loading. Any other owner just gets the view tree.
  if (auto page = std::dynamic_pointer_cast<ZQRPickBankViewController>(owner)) {
    page->contentView = content;
    page->projectNameLabel = name;
    page->dealWithMoneyLabel = processing;
    page->tiptitleLabel = tip;
    page->redeemMoneyTextField = field;
    page->judgeInputMoneyLabel = judgement;
    page->sureMoneyBtn = next;
  }
  return load;
}

// The account page and the web bridge's route make the page by name.
[[maybe_unused]] const bool registeredZQRPickBankViewController =
    platform::ClassRegistry::shared().registerType<ZQRPickBankViewController, uikit::ViewController>(
        "ZQRPickBankViewController", "ZQRBaseViewController");

}  // namespace

void ZQRPickBankViewController::registerLayout() {
  // viewDidLoad runs for each page made, but the builder is registered once per process, even if
  // several threads get here together.
  static std::once_flag once;
  std::call_once(once, [] { uikit::LayoutResources::registerLayout(kLayoutName, buildRedeemAmountPage); });
}

void ZQRPickBankViewController::viewDidLoad() {
  ZQRBaseViewController::viewDidLoad();
  registerLayout();
  // The layout must be registered before it is loaded by name, and loaded before the next line,
  // because the builder is what sets contentView and the other outlets.
  uikit::LayoutResources::load(kLayoutName, sharedController());
  contentView->setFrame(view()->bounds());
  view()->addSubview(contentView);
  configNavTitle("赎回");
  auto self = std::static_pointer_cast<ZQRPickBankViewController>(sharedController());
  // The callbacks hold the page weakly: the page owns the controls and the controls own the
  // callbacks, so a strong capture would form a cycle and keep the page alive.
  std::weak_ptr<ZQRPickBankViewController> weak = self;
  configRightBarButtonWithIcon("q&a")->addAction(
      [weak](uikit::Control&) {
        if (auto page = weak.lock()) page->jumpToWebView();
      },
      uikit::TouchUpInside);

  // May be null; the page then shows an empty name and 0.00, and the logic at the end of this
  // method locks the field.
  const auto* model = currentDepositDetailModel_.get();
  projectNameLabel->setText(model ? model->projectName : "");
  sureMoneyBtn->layer()->cornerRadius = 6;
  setNextEnabled(false);
  sureMoneyBtn->addAction(
      [weak](uikit::Control&) {
        if (auto page = weak.lock()) page->didClickSureMoneyBtn();
      },
      uikit::TouchUpInside);
  // Tests whether the amount is present, not whether it is above zero; a present zero still goes
  // through the formatter.
  const bool processing = model && model->dealWithMoey;
  dealWithMoneyLabel->setText(processing ? grouped(Decimal::fromInteger(*model->dealWithMoey)) + "元" : "0.00元");

  redeemMoneyTextField->borderStyle = uikit::TextField::BorderStyle::None;
  keyBoard = ui::ZQRKeyboardNumber::init();
  keyBoard->setKeyboardPoint(true);
  keyBoard->setLimitNumberCount(12);
  redeemMoneyTextField->inputView = keyBoard;
  // The delegate can refuse a change before it reaches the field; the EditingChanged action below
  // then judges the text that resulted.
  redeemMoneyTextField->setDelegate(std::static_pointer_cast<uikit::TextField::Delegate>(self));
  redeemMoneyTextField->addAction(
      [weak](uikit::Control& c) {
        if (auto page = weak.lock()) page->inPutTextField(static_cast<uikit::TextField&>(c));
      },
      uikit::EditingChanged);
  auto tap = std::make_shared<uikit::TapGestureRecognizer>();
  tap->addAction([weak](uikit::GestureRecognizer&) {
    if (auto page = weak.lock()) page->dealWithKeyBoard();
  });
  contentView->addGestureRecognizer(tap);
  // Runs last because it writes to the field, the labels and the button, and may enable the button
  // that was disabled above.
  dealWithRedeemMoneyLogic();
}

void ZQRPickBankViewController::jumpToWebView() {
  const std::string url = shell::ZQRConstant::share()->h5_server_base_URL() + "/mquplatform/redeem/redeemExplain.html";
  auto page = web::ZQRWebViewUtils().createWebViewWithUrl(url, "赎回说明");
  if (auto nav = navigationController(); nav && page) nav->push(page, true);
}

// A missing minimum counts as zero, so any positive amount lies above it.
Decimal ZQRPickBankViewController::minimum() const { return dEminRedeemable.value_or(Decimal()); }

// True only when the daily limit is strictly below the amount redeemable now. A missing limit has
// been replaced by that amount, so the two are equal and the answer is false.
bool ZQRPickBankViewController::dailyLimitBinds() const {
  if (!dEcurrentRedeemable || !dEdailyCurrentRedeemable) return false;
  return dEcurrentRedeemable->compare(*dEdailyCurrentRedeemable) > 0;
}

// Picks the case from current c, daily d and minimum m, all in fen. With c = 500000, d = 100000
// and m = 100, the daily limit is smaller and above the minimum, so the user may type up to 1000
// yuan (kUpToDaily). With c = 80, no daily limit and m = 100, d becomes 80, c is not above m, and
// the whole 0.80 yuan goes at once (kWholeCurrent).
void ZQRPickBankViewController::dealWithRedeemMoneyLogic() {
  const auto* model = currentDepositDetailModel_.get();
  const bool newProduct = model && model->productProperties && !model->productProperties->empty() &&
                          model->isNewCurrentProduct();
  tiptitleLabel->setText(newProduct ? "包括份额待确认、赎回处理中和锁定期金额" : "包括份额待确认金额和赎回处理中金额");

  dEcurrentRedeemable = model ? decimal(model->currentRedeemable) : std::nullopt;
  // No daily limit: a day allows all that can be redeemed now.
  dEdailyCurrentRedeemable = model ? decimal(model->dailyCurrentRedeemable) : std::nullopt;
  // After this the daily value is present whenever the current one is, which the unchecked
  // dereference below relies on.
  if (!dEdailyCurrentRedeemable) dEdailyCurrentRedeemable = dEcurrentRedeemable;
  dEminRedeemable = model ? decimal(model->minRedeemable) : std::nullopt;

  const Decimal m = minimum();
  unsigned chosen = kNothing;
  // A missing, zero or negative amount keeps kNothing.
  if (dEcurrentRedeemable && dEcurrentRedeemable->compare(Decimal()) > 0) {
    const Decimal& c = *dEcurrentRedeemable;
    const Decimal& d = *dEdailyCurrentRedeemable;
    // Equal amounts take the other branch, so a limit that does not cut anything off brings up no
    // daily notice.
    if (c.compare(d) > 0) {
      chosen = d.compare(m) > 0 ? kUpToDaily : kWholeDaily;
    } else {
      chosen = c.compare(m) > 0 ? kUpToCurrent : kWholeCurrent;
    }
  }
  dealWithRedeemMoneyLoginForUI(chosen);
}

// Puts the chosen case on screen and sets the amounts that later steps read: tempRedeemMoney as
// the ceiling for typing, or commitRedeemMoney when the full amount is fixed.
void ZQRPickBankViewController::dealWithRedeemMoneyLoginForUI(unsigned chosen) {
  redeemCase = chosen;
  const Decimal m = minimum();
  const Decimal c = dEcurrentRedeemable.value_or(Decimal());
  const Decimal d = dEdailyCurrentRedeemable.value_or(Decimal());
  auto& field = *redeemMoneyTextField;
  switch (chosen) {
    case kUpToCurrent:
    case kUpToDaily: {
      // inPutTextField compares against this ceiling, so it has to match the maximum shown in the
      // placeholder.
      tempRedeemMoney = chosen == kUpToCurrent ? c : d;
      field.setEnabled(true);
      field.setText("");
      field.placeholder = "最小" + trimmed(m) + "元,最大" + grouped(tempRedeemMoney) + "元";
      setNextEnabled(false);
      if (chosen == kUpToDaily) {
        showJudgement("单人单日最大可赎回:" + trimmed(d) + "元", kLineGrey);
      } else {
        showJudgement("", kLineGrey);
      }
      return;
    }
    case kWholeCurrent:
    case kWholeDaily: {
      const Decimal& whole = chosen == kWholeCurrent ? c : d;
      field.setEnabled(false);
      field.setText(grouped(whole));
      setNextEnabled(true);
      showJudgement("可赎回金额小于等于" + trimmed(m) + "元时，需一次性全部赎回", kLineGrey);
      // The field is locked here, so no typing will supply the amount; it is committed now,
      // already in fen and needing no factor of 100.
      commitRedeemMoney = whole.toString();
      return;
    }
    default:
      field.setEnabled(false);
      field.setText("");
      field.placeholder = "可赎回金额0.00元";
      setNextEnabled(false);
      showJudgement("", kLineGrey);
      return;
  }
}

void ZQRPickBankViewController::inPutTextField(uikit::TextField& field) {
  const std::string& text = field.text();
  // Typed yuan become fen before any comparison: 12.34 turns into 1234. Empty text is treated as
  // zero without being parsed.
  const Decimal fen = text.empty() ? Decimal() : Decimal::fromString(text).multipliedBy(Decimal::fromInteger(100));
  // With a minimum of 100 fen, a typed 0 goes on to the red minimum message; with no minimum it
  // ends in the neutral branch below.
  const Decimal m = minimum();
  // Nothing typed, or nothing to redeem where no minimum would say so.
  if (text.empty() || fen.isNaN() || (fen.isZero() && m.compare(Decimal()) <= 0)) {
    setNextEnabled(false);
    // Brings back the notice shown when the page opened; while typing is allowed and the daily
    // limit binds, tempRedeemMoney holds that limit.
    if (dailyLimitBinds()) {
      showJudgement("单人单日最大可赎回:" + trimmed(tempRedeemMoney) + "元", kLineGrey);
    } else {
      showJudgement("", kLineGrey);
    }
    return;
  }
  // Both bounds are inclusive: with limits of 100 and 100000 fen, exactly 1 yuan and exactly 1000
  // yuan are accepted.
  if (fen.compare(m) < 0) {
    makeTipLabelStatusWithEnumtipStaus(kBelowMinimum);
  } else if (fen.compare(tempRedeemMoney) > 0) {
    makeTipLabelStatusWithEnumtipStaus(kAboveMaximum);
  } else {
    // Updated only for an amount within range. After a rejected edit the earlier value stays, but
    // the button is disabled and cannot send it.
    commitRedeemMoney = network::multipliedString(text, "100");
    makeTipLabelStatusWithEnumtipStaus(kWithinRange);
  }
}

void ZQRPickBankViewController::makeTipLabelStatusWithEnumtipStaus(unsigned status) {
  tipLabelStatusEnum = status;
  switch (status) {
    case kBelowMinimum:
      setNextEnabled(false);
      showJudgement("最小赎回金额为" + trimmed(minimum()) + "元", kLineRed);
      return;
    case kAboveMaximum:
      setNextEnabled(false);
      showJudgement("最大赎回金额为" + grouped(tempRedeemMoney) + "元", kLineRed);
      return;
    default:
      setNextEnabled(true);
      showJudgement("", kLineGrey);
      return;
  }
}

// Judges a change by the first character of the new text. A point needs something before it and
// may occur once; after a lone "0" a digit is refused but a point passes, because the point is
// tested first.
bool ZQRPickBankViewController::shouldChangeCharacters(uikit::TextField& field, uikit::TextRange range,
                                                      const std::string& text) {
  // An empty replacement is a deletion and is always allowed.
  if (text.empty()) return true;
  const char first = text.front();
  const std::string& current = field.text();
  const auto point = current.find('.');
  if (first == '.') return !current.empty() && point == std::string::npos;
  if (first < '0' || first > '9') return false;
  if (current == "0") return false;
  // At most two decimals (the field holds ASCII only, so bytes are positions).
  return point == std::string::npos || range.location < point + 3;
}

// Writes the amount into the model before the push. Both pages share that one model object, so the
// next page can read the amount from it; without a model the next page receives null.
void ZQRPickBankViewController::didClickSureMoneyBtn() {
  shell::ZQRStatistic::zqr_clickName("RedeemNextBtnClickCount", "ZQRRedeemTradePasswordViewController");
  if (currentDepositDetailModel_) currentDepositDetailModel_->inPutRedeemMoney = commitRedeemMoney;
  auto next = std::make_shared<ZQRRedeemTradePasswordViewController>();
  next->currentDepositDetailModel = currentDepositDetailModel_;
  if (auto nav = navigationController()) nav->push(next, true);
}

void ZQRPickBankViewController::dealWithKeyBoard() { redeemMoneyTextField->resignFirstResponder(); }

// Changes state and colour together; calling setEnabled on the button directly would leave the old
// colour.
void ZQRPickBankViewController::setNextEnabled(bool enabled) {
  sureMoneyBtn->setEnabled(enabled);
  sureMoneyBtn->backgroundColor = enabled ? kButtonBlue : kButtonGrey;
}

void ZQRPickBankViewController::showJudgement(const std::string& text, Color color) {
  judgeInputMoneyLabel->setText(text);
  judgeInputMoneyLabel->textColor = color;
}

}  // namespace qf::holdings
