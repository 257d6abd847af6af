/*
 * Runs a transfer application from the bid to its result page. The asset is fetched first and
 * fills the form; each change of the bid then updates the fee and the income, and the apply button
 * checks the bid against the asset's range. A valid bid requests a message code, the code box
 * stores the typed code and triggers the submission, and the reply opens a success or a failure
 * page. Amounts are whole fen in the page's state and become yuan text for display. Callbacks hold
 * the page weakly, so a late reply does nothing once the page is gone.
 */
#include "features/holdings/ZQRTransferApplyVC.h"

#include <algorithm>

#include "features/holdings/TransferContracts.h"
#include "features/holdings/TransferText.h"
#include "features/holdings/ZQRTransferApplyFailVC.h"
#include "features/holdings/ZQRTransferApplyKeyboardView.h"
#include "features/holdings/ZQRTransferApplyShortMsSendBox.h"
#include "features/holdings/ZQRTransferApplySuccessVC.h"
#include "features/holdings/ZQRTransferShortMsSendView.h"
#include "features/holdings/net/ZQRAssetForTransferModel.h"
#include "features/holdings/net/ZQRFeeInfo.h"
#include "features/holdings/net/ZQRTransferApplySubmitResultModel.h"
#include "features/holdings/net/ZQRTransferNetworkClient.h"
#include "foundation/DateText.h"
#include "foundation/Decimal.h"
#include "model/ZQRMinePostModel.h"
#include "network/Functions.h"
#include "network/NSStringCommon.h"
#include "network/ZQRNetworkErrorModel.h"
#include "network/ZQRNetworkStatePresenter.h"
#include "platform/runtime/NotificationCenter.h"
#include "platform/runtime/RunLoop.h"
#include "platform/ui/Application.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Utf16.h"
#include "platform/ui/ViewAnimation.h"
#include "platform/ui/Window.h"
#include "session/ZQRUserInfoCenter.h"
#include "shell/startup/ZQRMainViewController.h"
#include "ui/DialogView.h"

namespace qf::holdings {
namespace {

using nlohmann::json;
using uikit::Color;
using uikit::Font;
using uikit::Rect;

const Color kCaptionGrey = Color::rgb(153, 153, 153);
const Color kValueGrey = Color::rgb(51, 51, 51);
// What the contract line leaves of the screen width: it starts at 44 and ends 17 short of the
// right edge. The first frame and the later wrapping in showContracts must use the same value.
constexpr double kContractInset = 61;
constexpr double kApplyInputAreaHeight = 520;

std::string yuanTrim(int64_t fen) { return network::moneyFormatTrimWithComma(std::to_string(fen)); }
std::string yuanPoint(int64_t fen) { return network::moneyFormatPointChange(std::to_string(fen)); }

// "caption  value": the caption small and light, the value larger and dark.
uikit::AttributedString twoRuns(const std::string& caption, const std::string& value) {
  uikit::AttributedString text(caption + "  ", textAttributes(kCaptionGrey, Font::system(10)));
  text.append(uikit::AttributedString(value, textAttributes(kValueGrey, Font::system(14))));
  return text;
}

// The discounted rate wins when present and not empty. The fee and the rule text both ask here, so
// the rate shown is the rate charged.
std::string rateOf(const ZQRFeeInfo& rule) {
  return rule.discountRate && !rule.discountRate->empty() ? *rule.discountRate : rule.beforePreferentialRate;
}

// The parent keeps the label, and later code finds it again by its tag. The numbers set in
// buildPage must therefore match those used with labelWithTag.
std::shared_ptr<uikit::Label> tagged(uikit::View& parent, int64_t tag, Rect frame, double size) {
  auto label = std::make_shared<uikit::Label>(frame);
  label->tag = tag;
  label->font = Font::system(size);
  label->textColor = kValueGrey;
  parent.addSubview(label);
  return label;
}

}  // namespace

ZQRTransferApplyVC::~ZQRTransferApplyVC() {
  // Both are unset if the page was never loaded. The keypad also refers to the field, so the field
  // may outlive the page and should not keep its observer.
  if (userAmountInputTxt && textObserver_) userAmountInputTxt->removeTextObserver(*textObserver_);
}

// The fee in fen for a bid in fen. Type 1 is the fixed fee, type 2 the percentage capped at the
// fixed fee, and other types the bare percentage. For a bid of 12345 at rate "0.5" the product
// over 100 is 61.725, so the fee is 61; type 2 with a fixed fee of 50 gives 50.
int64_t ZQRTransferApplyVC::feeFor(const ZQRFeeInfo& rule, int64_t bid) {
  const int64_t fixed = rule.fixedFee.value_or(0);
  // Returns before the rate is parsed, so a fixed fee does not depend on a readable rate.
  if (rule.feeType == 1) return fixed;
  const auto rate = foundation::Decimal::fromString(rateOf(rule));
  int64_t fee = 0;
  // A rate that is not a number leaves the percentage fee at 0.
  if (!rate.isNaN()) {
    const std::string exact = foundation::Decimal::fromInteger(bid)
                                  .multipliedBy(rate)
                                  .dividedBy(foundation::Decimal::fromInteger(100))
                                  .toString();
    // Whole fen, the fraction dropped.
    const std::string whole = exact.substr(0, exact.find('.'));
    // stoll throws on text that is no number or does not fit 64 bits; such a fee counts as 0.
    try {
      fee = whole.empty() || whole == "-" || whole == "NaN" ? 0 : std::stoll(whole);
    } catch (...) {
      fee = 0;
    }
  }
  // A missing fixed fee was read as 0 above, so the cap then brings the fee down to 0.
  if (rule.feeType == 2) fee = std::min(fee, fixed);
  return fee;
}

// The wording must follow the cases of feeFor: type 2 names the fixed amount as the ceiling, and
// the default covers each type other than 1 and 2.
std::string ZQRTransferApplyVC::feeRuleText(const ZQRFeeInfo& rule) {
  const std::string rate = network::scoreFormat(rateOf(rule));
  const std::string fixed = rule.fixedFee ? yuanPoint(*rule.fixedFee) : "0";
  switch (rule.feeType) {
    case 1:
      return "固定金额 " + fixed;
    case 2:
      return "手续费>" + fixed + ":固定金额 " + fixed + ";手续费<=" + fixed + ":转让金额×" + rate;
    default:
      return "转让金额×" + rate;
  }
}

void ZQRTransferApplyVC::viewDidLoad() {
  ZQRBaseViewController::viewDidLoad();
  configNavTitle(projectName);
  // Creates the field, keypad and button that the following lines dereference.
  buildPage();
  userAmountInputTxt->setDelegate(std::static_pointer_cast<uikit::TextField::Delegate>(self()));
  keyboardView->responsTxt = userAmountInputTxt;
  std::weak_ptr<ZQRTransferApplyVC> weak = self();
  // The observer is stored in a field the page owns; a strong capture would make the two keep each
  // other alive.
  textObserver_ = userAmountInputTxt->addTextObserver([weak](uikit::TextField& field) {
    if (auto page = weak.lock()) page->bidChanged(field.text());
  });
  applyBtn->layer()->cornerRadius = 3;
  // True means the keypad is down, so the first toggle raises it.
  bReset_ = true;
  userInputAmount_ = 0;
  finalFee_ = 0;
  requestAsset();
}

void ZQRTransferApplyVC::buildPage() {
  const double w = uikit::Screen::width();
  std::weak_ptr<ZQRTransferApplyVC> weak = self();
  scrollView = std::make_shared<uikit::ScrollView>(view()->bounds());
  view()->addSubview(scrollView);
  inputArea = std::make_shared<uikit::View>(Rect{0, 0, w, kApplyInputAreaHeight});
  inputArea->backgroundColor = Color::white();
  scrollView->addSubview(inputArea);
  // The content size must follow the input area's frame; showContracts updates both when the
  // contract line grows.
  scrollView->setContentSize(inputArea->frame().size);
  const char* captions[4] = {"预期年化收益率", "剩余天数", "本金(元)", "已获利息(元)"};
  for (int i = 0; i < 4; ++i) {
    auto caption = std::make_shared<uikit::Label>(Rect{w / 4 * i, 14, w / 4, 16});
    caption->font = Font::system(11);
    caption->textColor = kCaptionGrey;
    caption->textAlignment = uikit::TextAlignment::Center;
    caption->setText(captions[i]);
    inputArea->addSubview(caption);
    // Tags 101 to 104 go left to right in the order of the captions, the order in which fillPage
    // sets yield, days left, principal and interest.
    tagged(*inputArea, 101 + i, {w / 4 * i, 34, w / 4, 20}, 15)->textAlignment = uikit::TextAlignment::Center;
  }
  tagged(*inputArea, 105, {16, 70, w - 32, 20}, 14);
  auto rangeCaption = std::make_shared<uikit::Label>(Rect{16, 100, 90, 20});
  rangeCaption->font = Font::system(12);
  rangeCaption->textColor = kCaptionGrey;
  rangeCaption->setText("出价范围");
  inputArea->addSubview(rangeCaption);
  tagged(*inputArea, 106, {106, 100, w - 122, 20}, 12);
  userAmountInputTxt = std::make_shared<uikit::TextField>(Rect{16, 130, w - 32, 40});
  userAmountInputTxt->font = Font::system(18);
  inputArea->addSubview(userAmountInputTxt);
  tagged(*inputArea, 107, {16, 180, w - 32, 18}, 11)->textColor = kCaptionGrey;
  tagged(*inputArea, 108, {16, 206, w / 2, 20}, 14);
  auto fee = tagged(*inputArea, 109, {w / 2, 206, w / 2 - 16, 20}, 12);
  fee->textAlignment = uikit::TextAlignment::Right;
  fee->setText("实付--元");
  auto check = std::make_shared<uikit::Button>(Rect{16, 240, 20, 20});
  check->setImage(uikit::Image::named("agreement_unselected"));
  check->setImage(uikit::Image::named("agreement_selected"), uikit::Selected);
  check->setSelected(true);
  check->addAction([](uikit::Control& c) { c.setSelected(!c.selected()); }, uikit::TouchUpInside);
  inputArea->addSubview(check);
  checkContractBtn = check;
  contractLab = ui::ZQRSImplifyTextLink::initWithFrame({44, 240, w - kContractInset, 20});
  contractLab->font = Font::system(12);
  contractLab->setText("同意转让相关协议");
  inputArea->addSubview(contractLab);
  // This constant doubles as the height already laid out, from which showContracts works out how
  // much the form must grow.
  contractHeightCons = uikit::LayoutConstraint::size(contractLab, uikit::LayoutAttribute::Height, 20);
  applyBtn = std::make_shared<uikit::Button>(Rect{16, 290, w - 32, 44});
  applyBtn->setTitle("申请转让");
  applyBtn->backgroundColor = Color::rgb(37, 145, 255);
  applyBtn->addAction(
      [weak](uikit::Control&) {
        if (auto page = weak.lock()) page->applyBtnAction();
      },
      uikit::TouchUpInside);
  inputArea->addSubview(applyBtn);
  inputHeightCons = uikit::LayoutConstraint::size(inputArea, uikit::LayoutAttribute::Height, kApplyInputAreaHeight);

  // The keypad waits just below the page and rises over its bottom; the
  // form scrolls in what the keypad leaves of the page.
  keyboardView = ZQRTransferApplyKeyboardView::initWithFrame({0, view()->bounds().height(), w, 0});
  view()->addSubview(keyboardView);
  keyboardView->pin(uikit::LayoutAttribute::Left, view(), uikit::LayoutAttribute::Left);
  keyboardView->pin(uikit::LayoutAttribute::Right, view(), uikit::LayoutAttribute::Right);
  keyboardView->setDimension(uikit::LayoutAttribute::Height, ZQRTransferApplyKeyboardView::kHeight);
  // An offset of kHeight puts the keypad just under the page's bottom edge, and 0 brings it flush
  // with it. toggleKeypad changes this one constant, and the scroll view follows because its
  // bottom is tied to the keypad's top.
  keypadBottomCons = keyboardView->pin(uikit::LayoutAttribute::Bottom, view(), uikit::LayoutAttribute::Bottom,
                                       ZQRTransferApplyKeyboardView::kHeight);
  scrollView->pin(uikit::LayoutAttribute::Top, view(), uikit::LayoutAttribute::Top);
  scrollView->pin(uikit::LayoutAttribute::Left, view(), uikit::LayoutAttribute::Left);
  scrollView->pin(uikit::LayoutAttribute::Right, view(), uikit::LayoutAttribute::Right);
  scrollView->pin(uikit::LayoutAttribute::Bottom, keyboardView, uikit::LayoutAttribute::Top);
}

// Null before buildPage has run or for an unknown tag. Callers dereference the result directly, so
// they may run after buildPage only.
std::shared_ptr<uikit::Label> ZQRTransferApplyVC::labelWithTag(int64_t tag) const {
  return inputArea ? std::dynamic_pointer_cast<uikit::Label>(inputArea->viewWithTag(tag)) : nullptr;
}

void ZQRTransferApplyVC::afreshNetWorkRequest(const std::shared_ptr<uikit::View>&) { requestAsset(); }

void ZQRTransferApplyVC::requestAsset() {
  std::weak_ptr<ZQRTransferApplyVC> weak = self();
  ZQRTransferNetworkClient::fetchTransferApplicationOrderCode(
      orderCode, network::ZQRNetworkStatePresenter::initWithDefaultViews(view()),
      [weak](bool success, std::shared_ptr<model::ZQRNetworkModel> object) {
        auto page = weak.lock();
        auto asset = std::dynamic_pointer_cast<ZQRAssetForTransferModel>(object);
        // A failed request or a reply of another type leaves the page as it was. Without a first
        // asset transferData_ stays null, and applyBtnAction refuses every bid.
        if (!page || !success || !asset) return;
        page->transferData_ = asset;
        // Set before fillPage, which picks the fee label's look by it.
        page->bFeeFreeFlag_ = asset->feeInfo && asset->feeInfo->freeFlag;
        page->fillPage();
      });
}

// Needs transferData_ to be set. It can run again after a repeated request, so each step must bear
// repeating. Missing amounts are shown as 0.
void ZQRTransferApplyVC::fillPage() {
  const auto& asset = *transferData_;
  labelWithTag(101)->setText(asset.yield + "%");
  labelWithTag(102)->setText(asset.leftDays ? std::to_string(*asset.leftDays) : "");
  labelWithTag(103)->setText(yuanTrim(asset.orderFeeAmount.value_or(0)));
  labelWithTag(104)->setText(yuanTrim(asset.proceeds.value_or(0)));
  // Principal plus interest in fen: 1000000 and 2350 give 1002350.
  transferAmount_ = asset.orderFeeAmount.value_or(0) + asset.proceeds.value_or(0);
  labelWithTag(105)->setAttributedText(twoRuns("本金+已获利息", yuanTrim(transferAmount_) + "元"));
  const std::string range = yuanTrim(asset.minMoney.value_or(0)) + "~" + yuanTrim(asset.maxMoney.value_or(0)) + "元";
  labelWithTag(106)->setText(range);
  labelWithTag(107)->setText(feeRuleText(asset.feeInfo.value_or(ZQRFeeInfo{})));
  auto fee = labelWithTag(109);
  // With the fee waived this text is final, as bidChanged leaves the fee label alone while the
  // flag is set.
  if (bFeeFreeFlag_) {
    fee->setText("活动减免手续费，实付0元");
    fee->textColor = Color::white();
    fee->backgroundColor = Color::rgb(254, 78, 78);
  } else {
    fee->setText("实付--元");
  }
  showIncome();
  showContracts();
  userAmountInputTxt->placeholder = "出价参考范围：" + range;
  // Handed on as it is, so a missing maximum stays missing here, while applyBtnAction counts it as
  // 0.
  keyboardView->maxInput = asset.maxMoney;
}

void ZQRTransferApplyVC::bidChanged(const std::string& text) {
  // Whole yuan: digits after a point do not count.
  int64_t yuan = 0;
  // Characters other than digits are skipped and a point ends the number: "1,234.56" gives 1234
  // yuan, which is 123400 fen. Empty text gives 0.
  for (char c : text) {
    if (c == '.') break;
    if (c < '0' || c > '9') continue;
    if (yuan > (INT64_MAX / 1000)) break;
    yuan = yuan * 10 + (c - '0');
  }
  const int64_t bid = yuan * 100;
  // Going from "12" to "12." or "12.5" is the same bid, so nothing is recalculated.
  if (bid == userInputAmount_) return;
  userInputAmount_ = bid;
  if (!bFeeFreeFlag_) {
    auto fee = labelWithTag(109);
    // finalFee_ keeps its last value here; showIncome tests for a bid of 0 before it looks at the
    // fee.
    if (bid == 0) {
      fee->setText("实付--元");
    } else {
      // Before the asset arrives, or when it has no fee rule, a default ZQRFeeInfo stands in.
      const ZQRFeeInfo rule = transferData_ && transferData_->feeInfo ? *transferData_->feeInfo : ZQRFeeInfo{};
      finalFee_ = feeFor(rule, bid);
      fee->setText("实付" + yuanPoint(finalFee_) + "元");
    }
  }
  showIncome();
}

void ZQRTransferApplyVC::showIncome() {
  std::string value = "--元";
  if (userInputAmount_ != 0) {
    // A bid of 1000000 fen with a fee of 5000 leaves 995000. The waiver is tested as well as the
    // fee, because a bid typed before the asset arrived may already have set finalFee_.
    const int64_t income = bFeeFreeFlag_ || finalFee_ == 0 ? userInputAmount_ : userInputAmount_ - finalFee_;
    value = yuanPoint(income) + "元";
  }
  labelWithTag(108)->setAttributedText(twoRuns("您的实际收入", value));
}

void ZQRTransferApplyVC::showContracts() {
  const auto& contracts = transferData_->contracts;
  // Without contracts the check box goes, and the line keeps the text it got in buildPage.
  if (!contracts) {
    checkContractBtn->hidden = true;
    return;
  }
  checkContractBtn->hidden = false;
  std::vector<std::string> pieces;
  for (const auto& contract : *contracts) pieces.push_back("《" + contract.contractName + "》");
  const double width = uikit::Screen::width() - kContractInset;
  // Read before the new text is laid out, as the height that the form already allows for.
  const double laidOut = contractHeightCons->constant();
  showContractLine(*contractLab, "同意", pieces, "", Color::rgb(134, 134, 134), Color::rgb(31, 146, 249), width,
                   std::static_pointer_cast<ui::ZQRSImplifyTextLinkDelegate>(self()));
  const double needed = contractLab->height();
  auto frame = contractLab->frame();
  // The line may grow but does not shrink below the height already reserved.
  frame.size = {width, std::max(needed, laidOut)};
  contractLab->setFrame(frame);
  // Only the difference is added to the form. If the line needs 52 where 20 was laid out, the form
  // goes from 520 to 552. A second fill then finds 52 already laid out and adds nothing.
  if (needed > laidOut) {
    contractHeightCons->setConstant(needed);
    inputHeightCons->setConstant(inputHeightCons->constant() + needed - laidOut);
    auto area = inputArea->frame();
    area.size.height = inputHeightCons->constant();
    inputArea->setFrame(area);
    scrollView->setContentSize(area.size);
  }
}

// The tapped text is matched with the asset's own contracts, so a tap before they are known does
// nothing.
void ZQRTransferApplyVC::coreLabel(ui::ZQRSImplifyTextLink&, const std::string& linkStr, uikit::TextRange) {
  if (transferData_ && transferData_->contracts)
    openLinkedContract(*transferData_->contracts, linkStr, navigationController());
}

// Refusing to edit keeps the system keyboard away. Text comes from the page's own keypad through
// responsTxt, and since editing never begins, another tap on the field arrives here again and
// lowers the keypad.
bool ZQRTransferApplyVC::textFieldShouldBeginEditing(uikit::TextField&) {
  toggleKeypad();
  return false;
}

void ZQRTransferApplyVC::toggleKeypad() {
  const bool show = bReset_;
  // Flipped at once and not when the animation ends; the block works with the captured `show`.
  bReset_ = !bReset_;
  std::weak_ptr<ZQRTransferApplyVC> weak = self();
  uikit::ViewAnimation::animate(0.5, [weak, show] {
    auto page = weak.lock();
    if (!page) return;
    page->keypadBottomCons->setConstant(show ? 0 : ZQRTransferApplyKeyboardView::kHeight);
    // Laying out inside the block makes the constraint change part of the animation. It also
    // settles the scroll view's new height before the scrolling below relies on it.
    page->view()->layoutIfNeeded();
    if (!show) {
      page->scrollView->setContentOffset({0, 0});
      return;
    }
    // The bid and the button that applies it stay in sight above the keys.
    const Rect field = page->userAmountInputTxt->frame();
    const Rect apply = page->applyBtn->frame();
    // Spans the field's top to the button's bottom, with the frames from buildPage 130 to 334, so
    // 204 high. Both frames are in the input area's coordinates, hence the conversion to the
    // scroll view's below.
    const Rect both{0, field.y(), page->inputArea->frame().width(), apply.maxY() - field.y()};
    page->scrollView->scrollRectToVisible(page->inputArea->convertRectTo(both, page->scrollView.get()), false);
  });
}

void ZQRTransferApplyVC::refuseBid() {
  // The alert goes on the key window, or on the page's own view when there is none.
  auto window = uikit::Application::shared().keyWindow();
  ui::DialogView::showAlertMessage(window ? std::static_pointer_cast<uikit::View>(window) : view(), kOutOfRange,
                                   nullptr);
  userAmountInputTxt->setText("");
}

// Both ends of the range are accepted: with 900000 to 1000000 a bid of 1000000 passes. A missing
// minimum or maximum counts as 0, so without a maximum each bid is refused.
void ZQRTransferApplyVC::applyBtnAction() {
  // The keypad is lowered first, whether the bid is then refused or goes on to the code box.
  if (!bReset_) toggleKeypad();
  // Nothing goes out before the asset is known, nor for a bid of 0.
  if (!transferData_ || userInputAmount_ == 0 || userInputAmount_ < transferData_->minMoney.value_or(0) ||
      userInputAmount_ > transferData_->maxMoney.value_or(0)) {
    refuseBid();
    return;
  }
  std::weak_ptr<ZQRTransferApplyVC> weak = self();
  auto box = ZQRTransferApplyShortMsSendBox::initWithAction([weak](int action) {
    if (auto page = weak.lock(); page && action == 1) page->submit();
  });
  // submit sends messageCode_, so the code has to be stored before the box reports action 1.
  box->codeInfoBlock = [weak](const std::string& code) {
    if (auto page = weak.lock()) page->messageCode_ = code;
  };
  box->setPhoneNumber(session::ZQRUserInfoCenter::share()->userModel->phoneNumber());
  // The resend block is stored in a view that the box owns; a strong capture would keep the box
  // alive through itself.
  std::weak_ptr<ZQRTransferApplyShortMsSendBox> weakBox = box;
  if (box->msSendView) {
    // A resend sends a new code: the countdown offers it for a code that
    // did not come.
    box->msSendView->getShortMsCodeBlock = [weak, weakBox](bool first) {
      auto page = weak.lock();
      auto alive = weakBox.lock();
      if (page && alive) page->requestCode(alive, first);
    };
  }
  // Weak, as the page needs the box again just to hide it after submitting, and it may be gone by
  // then.
  weakMsSendBox_ = box;
  requestCode(box, true);
}

// Asks for a message code and shows the box once the service confirms it. The callback's strong
// hold on `box` keeps a box not yet shown alive until the reply; after a failure it is released
// with the callback.
void ZQRTransferApplyVC::requestCode(const std::shared_ptr<ZQRTransferApplyShortMsSendBox>& box, bool first) {
  std::weak_ptr<ZQRTransferApplyVC> weak = self();
  ZQRTransferNetworkClient::fetchTransferMessageCodeStatePresenter(
      nullptr, [weak, box, first](bool success, std::shared_ptr<model::ZQRNetworkModel> object) {
        if (!weak.lock()) return;
        if (!success) {
          // No code was sent: the box would claim one was.
          network::Functions::errorHandle(std::dynamic_pointer_cast<network::ZQRNetworkErrorModel>(object));
          return;
        }
        auto reply = std::dynamic_pointer_cast<model::ZQRMinePostModel>(object);
        if (reply && reply->result) {
          // On a resend the box is already up, so it is not shown a second time.
          if (first) box->show();
        } else {
          // The request went through but the code was refused, so the reply's own message is
          // shown, or an empty one for a reply of another type.
          network::Functions::infoHandle(reply ? reply->message() : std::string());
        }
      });
}

// Sends the bid as it stands when the code is confirmed, with the stored code. Success takes three
// things: the request succeeded, the reply has the expected type, and its result is set. Anything
// else ends on the failure page.
void ZQRTransferApplyVC::submit() {
  std::weak_ptr<ZQRTransferApplyVC> weak = self();
  ZQRTransferNetworkClient::transferApplySubmit(
      orderCode, userInputAmount_, messageCode_, "3", nullptr,
      [weak](bool success, std::shared_ptr<model::ZQRNetworkModel> object) {
        auto page = weak.lock();
        if (!page) return;
        // The box is hidden on either outcome, before a result page comes up.
        if (auto box = page->weakMsSendBox_.lock()) box->hiden();
        auto reply = std::dynamic_pointer_cast<ZQRTransferApplySubmitResultModel>(object);
        if (success && reply && reply->result) {
          using foundation::DateText;
          const std::string now =
              DateText::format(platform::RunLoop::main().wallNow(), "yyyy-MM-dd HH:mm:ss", DateText::Regime::Fixed);
          auto done = std::make_shared<ZQRTransferApplySuccessVC>();
          // The amount goes over without a unit, as the result page adds "元" itself.
          done->showHeaderDic({{"projectName", page->projectName}, {"amount", yuanTrim(page->userInputAmount_)}});
          // Step 1 marks the first row, the submission, as done and leaves the purchase and the
          // transfer open. The line break in its subtitle gives that row 20 points more height.
          done->showResultwithShwoTitlesArray(
              json::array({{{"title", "申请已提交"}, {"subtitle", now + "\n(转让申请提交48小时内若无人购买则转让申请被退回)"}},
                           {{"title", "用户购买成功"}, {"subtitle", ""}},
                           {{"title", "转让成功"}, {"subtitle", "资金将在转让成功后1-3个工作日内到账"}}}),
              1);
          // Header and steps are set before this call so that they are there when the page loads.
          // The block captures nothing, so it can still switch to the tab after this page is gone.
          done->showViewControllerBtnClickBlock([](int64_t) {
            platform::NotificationCenter::defaultCenter().post(shell::ZQRMainViewController::kSelectIndexNotification,
                                                               json(shell::ZQRMainViewController::kMineTabIndex));
          });
          page->resultPage_ = done;
          return;
        }
        auto failed = std::make_shared<ZQRTransferApplyFailVC>();
        // Only a failed request brings an error message along; when the service answers but
        // refuses, the failure page keeps its own text.
        if (!success) {
          if (auto error = std::dynamic_pointer_cast<network::ZQRNetworkErrorModel>(object))
            failed->loadMessageInfo(error->message());
        }
        failed->hidesBottomBarWhenPushed = true;
        // Without a navigation controller the failure page is kept in resultPage_ but not pushed.
        if (auto nav = page->navigationController()) nav->push(failed, true);
        page->resultPage_ = failed;
      });
}

}  // namespace qf::holdings
