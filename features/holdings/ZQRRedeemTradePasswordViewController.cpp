/*
 * Takes the trade password, has the server check it, collects an SMS code and submits the
 * redemption. A full entry in the input runs handleOriginWithStr, and a positive answer in
 * handleCheck stores the password and enables the confirm button. That button opens the SMS box
 * through fetachMessage; the box delivers the code and then triggers postAction, whose answer
 * reaches handleRedeem and, if accepted, opens the result page. The account model carries the
 * amount and project codes through all steps and should be set before the view loads.
 */
#include "features/holdings/ZQRRedeemTradePasswordViewController.h"

#include "accountkit/service/RQUserModel.h"
#include "features/buy/ZQRPaySDKManager.h"
#include "features/holdings/ZQRRedeemResultVc.h"
#include "features/holdings/net/ZQRNetworkClientCurrent.h"
#include "features/holdings/net/ZQRcurrentDepositDetailModel.h"
#include "features/holdings/net/ZQRorderRedeemModel.h"
#include "foundation/Decimal.h"
#include "network/Functions.h"
#include "network/NSStringCommon.h"
#include "network/ZQRNetworkErrorModel.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TapGestureRecognizer.h"
#include "session/MesCodeBtn.h"
#include "session/SafeInput.h"
#include "session/ShortMsSendBox.h"
#include "session/ZQRCheckTradePwdModel.h"
#include "session/ZQRUserInfoCenter.h"
#include "session/ZQRUserInfoModel.h"
#include "shell/services/ZQRStatistic.h"
#include "ui/LongPressButton.h"

namespace qf::holdings {

using uikit::Color;
using uikit::Rect;

namespace {

const Color kPromptGrey = Color::rgb(153, 153, 153);
const Color kCheckedTip = Color::rgb(244, 98, 79);
const Color kAmountRed = Color::rgb(254, 78, 78);
constexpr double kPasswordHeaderHeight = 107;

// Gives an empty string when there is no current user, so callers need no check of their own.
std::string currentMobile() {
  auto user = session::ZQRUserInfoCenter::share()->userModel->user();
  return user ? user->mobile : std::string();
}

}  // namespace

void ZQRRedeemTradePasswordViewController::viewDidLoad() {
  ZQRBaseViewController::viewDidLoad();
  configNavTitle("赎回");
  const double width = uikit::Screen::width();
  // The callbacks below are stored in views the page owns. They hold the page weakly, so that no
  // ownership ring forms and a late call finds nothing to act on.
  std::weak_ptr<ZQRRedeemTradePasswordViewController> weak = self();

  scrollView = std::make_shared<uikit::ScrollView>(view()->bounds());
  // The content is 10 points taller than the screen, so it exceeds the visible height and can
  // scroll.
  scrollView->setContentSize({width, uikit::Screen::height() + 10});
  view()->addSubview(scrollView);

  auto header = std::make_shared<uikit::View>(Rect{0, 0, width, kPasswordHeaderHeight});
  header->backgroundColor = Color::white();
  auto caption = std::make_shared<uikit::Label>(Rect{0, 20, width, 14});
  caption->setText("赎回金额(元)");
  caption->font = uikit::Font::system(12);
  caption->textColor = kPromptGrey;
  caption->textAlignment = uikit::TextAlignment::Center;
  amountLabel = std::make_shared<uikit::Label>(Rect{0, 42, width, 50});
  const std::string fen = currentDepositDetailModel ? currentDepositDetailModel->inPutRedeemMoney : std::string();
  amountLabel->setText(network::moneyFormatPointChange(fen.empty() ? "0" : fen));
  amountLabel->font = uikit::Font::system(43);
  amountLabel->textColor = kAmountRed;
  amountLabel->textAlignment = uikit::TextAlignment::Center;
  header->addSubview(caption);
  header->addSubview(amountLabel);
  scrollView->addSubview(header);

  // The layout below is chained from the header. This label starts at 107 + 16.5 = 123.5 and ends
  // at 137.5, which puts the input at 144; the button and the link then follow from the input's
  // frame. Changing one height moves whatever comes after it.
  tipLabel = std::make_shared<uikit::Label>(Rect{0, kPasswordHeaderHeight + 16.5, width, 14});
  tipLabel->font = uikit::Font::system(12);
  tipLabel->textAlignment = uikit::TextAlignment::Center;
  showTip(kPrompt, kPromptGrey);
  scrollView->addSubview(tipLabel);

  input = session::SafeInput::initWithCount(6, tipLabel->frame().maxY() + 6.5, true);
  input->borderBlock = [weak](session::SafeInput& in) {
    if (auto page = weak.lock()) page->handleOriginWithStr(in.outString());
  };
  // As soon as an edit leaves fewer than six digits, the confirm button goes off, so a changed
  // entry has to be checked again. The button is created further down, so this callback must not
  // run before viewDidLoad has got that far.
  input->insertChangeBlock = [weak](session::SafeInput& in) {
    auto page = weak.lock();
    if (page && !in.max()) page->longPress->setEnabled(false);
  };
  scrollView->addSubview(input);

  longPress = ui::LongPressButton::initWithOff(input->frame().maxY() + 40, "确认", [weak](ui::LongPressButton&) {
    auto page = weak.lock();
    if (!page) return;
    page->fetachMessage();
    shell::ZQRStatistic::zqr_exposeName("MessageCodeCountExpose");
  });
  longPress->layer()->cornerRadius = 6;
  // Starts disabled; handleCheck enables it once the server has confirmed the password.
  longPress->setEnabled(false);
  scrollView->addSubview(longPress);
  input->configBgScroll(scrollView, longPress->frame().maxY() + 30);

  // The link is 120 wide and its right edge matches the input's, with its title aligned right, so
  // the text ends where the boxes end.
  const Rect inputFrame = input->frame();
  forgetButton = std::make_shared<uikit::Button>(Rect{inputFrame.maxX() - 120, inputFrame.maxY() + 4, 120, 20});
  forgetButton->setTitle("忘记支付密码?");
  forgetButton->titleLabel()->font = uikit::Font::system(12);
  forgetButton->setTitleColor(Color::rgb(37, 145, 255));
  forgetButton->contentHorizontalAlignment = uikit::ContentHorizontalAlignment::Right;
  forgetButton->addAction(
      [weak](uikit::Control&) {
        if (auto page = weak.lock()) page->didClickForgetPwdBtn();
      },
      uikit::TouchUpInside);
  scrollView->addSubview(forgetButton);

  auto tap = std::make_shared<uikit::TapGestureRecognizer>();
  tap->addAction([weak](uikit::GestureRecognizer&) {
    if (auto page = weak.lock()) page->didClickBackContentView();
  });
  view()->addGestureRecognizer(tap);
}

void ZQRRedeemTradePasswordViewController::viewWillAppear(bool animated) {
  ZQRBaseViewController::viewWillAppear(animated);
  // Every return to the page starts a new entry; a confirmed password and
  // the confirm button's state stay.
  const bool confirmed = longPress->enabled();
  input->resignKeyBoard();
  input->reset();
  // Put back after reset(), because the insert callback turns the button off whenever it runs with
  // the boxes not full. The password confirmed earlier is still in tradePassword, so an enabled
  // button over empty boxes submits that one.
  longPress->setEnabled(confirmed);
  showTip(kPrompt, kPromptGrey);
}

void ZQRRedeemTradePasswordViewController::viewDidAppear(bool animated) {
  ZQRBaseViewController::viewDidAppear(animated);
  input->showKeyBoard();
}

void ZQRRedeemTradePasswordViewController::viewWillDisappear(bool animated) {
  ZQRBaseViewController::viewWillDisappear(animated);
  input->resignKeyBoard();
}

void ZQRRedeemTradePasswordViewController::didClickBackContentView() { input->resignKeyBoard(); }

// Needs tipLabel to exist, so viewDidLoad creates the label before its first call.
void ZQRRedeemTradePasswordViewController::showTip(const std::string& text, Color color) {
  tipLabel->setText(text);
  tipLabel->textColor = color;
}

// Runs when the input reports its digits. The password is copied into the callback so that
// handleCheck can compare it with what the boxes hold when the answer arrives. The tip changes its
// text but keeps its current color.
void ZQRRedeemTradePasswordViewController::handleOriginWithStr(const std::string& password) {
  showTip("密码验证中......", tipLabel->textColor);
  std::weak_ptr<ZQRRedeemTradePasswordViewController> weak = self();
  ZQRNetworkClientCurrent::fetchOriginTradePassWord(
      password, [weak, password](bool success, std::shared_ptr<model::ZQRNetworkModel> object) {
        if (auto page = weak.lock()) page->handleCheck(password, success, object);
      });
}

// Separates a failed request, which goes to the shared error handling and leaves the button as it
// was, from an answer that the password is wrong, which shows a tip and disables the button. An
// object of another type is ignored.
void ZQRRedeemTradePasswordViewController::handleCheck(const std::string& password, bool success,
                                                       const std::shared_ptr<model::ZQRNetworkModel>& object) {
  if (!success) {
    network::Functions::errorHandle(std::dynamic_pointer_cast<network::ZQRNetworkErrorModel>(object));
    return;
  }
  auto check = std::dynamic_pointer_cast<session::ZQRCheckTradePwdModel>(object);
  if (!check) return;
  // A reply for digits the user has since changed says nothing about what
  // the boxes hold now.
  if (!input->max() || input->outString() != password) return;
  if (check->result) {
    showTip("密码正确", kCheckedTip);
    // The password is kept twice: postAction sends the page's copy, while the model's copy is
    // skipped when there is no model.
    if (currentDepositDetailModel) currentDepositDetailModel->tradePassWord = password;
    tradePassword = password;
    longPress->setEnabled(true);
    shell::ZQRStatistic::zqr_verifyWithName("PayPassWordSuccess");
    return;
  }
  // A locked account gets the waiting time, another refusal the number of tries left. With
  // remainNum at 3 the message is followed by \",您还可以尝试3次\".
  if (check->code == session::ZQRCheckTradePwdModel::kLockedCode) {
    showTip(check->message + ",请" + check->remianMinute + "秒后再试", kCheckedTip);
  } else {
    showTip(check->message + ",您还可以尝试" + check->remainNum + "次", kCheckedTip);
  }
  longPress->setEnabled(false);
}

// Builds a new SMS box for each confirmation and asks for a code at once. The box appears when the
// send button's start callback runs, not here. Action 1 from the box submits the redemption, and
// messageCode must have been delivered through infoBlock by then, since postAction reads it from
// the page.
void ZQRRedeemTradePasswordViewController::fetachMessage() {
  std::weak_ptr<ZQRRedeemTradePasswordViewController> weak = self();
  auto box = session::ShortMsSendBox::initWithAction([weak](int action) {
    auto page = weak.lock();
    if (page && action == 1) page->postAction();
  });
  // The strong reference keeps the box alive until the next confirmation replaces it or the page
  // goes. handleRedeem reaches it through the weak one.
  lastBox_ = box;
  weakBox_ = box;
  // These callbacks are stored inside the box itself, so a strong capture would make the box own
  // itself and never be freed.
  std::weak_ptr<session::ShortMsSendBox> weakBox = box;
  box->sendBtn->kind = session::MesCodeBtn::kRedemption;
  box->sendBtn->press = longPress;
  // Does two jobs in one call: it puts the number into the box and returns the same number to the
  // send button.
  box->sendBtn->phoneNumBlock = [weakBox] {
    const std::string phone = currentMobile();
    if (auto shown = weakBox.lock()) shown->setPhoneNumber(phone);
    return phone;
  };
  box->infoBlock = [weak](const std::string& code) {
    if (auto page = weak.lock()) page->messageCode = code;
  };
  box->sendBtn->sendMesWithStartBlock([weakBox](session::MesCodeBtn&) {
    if (auto shown = weakBox.lock()) shown->show();
  });
}

// Sends the amount, codes, password and SMS code gathered so far. Without a model the codes are
// empty strings and the amount is parsed from an empty one. The animation started here is ended in
// handleRedeem.
void ZQRRedeemTradePasswordViewController::postAction() {
  originType = 0;
  longPress->requestAnimation();
  const auto& model = currentDepositDetailModel;
  std::weak_ptr<ZQRRedeemTradePasswordViewController> weak = self();
  ZQRNetworkClientCurrent::fetchCurrentDepositRedeemWithProjectCode(
      model ? model->projectCode : "", model ? model->venderCode : "",
      foundation::Decimal::fromString(model ? model->inPutRedeemMoney : ""), tradePassword, messageCode,
      static_cast<int64_t>(originType), nullptr,
      [weak](bool success, std::shared_ptr<model::ZQRNetworkModel> object) {
        if (auto page = weak.lock()) page->handleRedeem(success, object);
      });
}

void ZQRRedeemTradePasswordViewController::handleRedeem(bool success,
                                                        const std::shared_ptr<model::ZQRNetworkModel>& object) {
  auto keep = sharedController();
  auto box = weakBox_.lock();
  // Both waiting animations end before the outcome is looked at, so the early returns below cannot
  // leave one running.
  if (box) box->closeCircle();
  longPress->removeAnimation();
  if (!success) {
    network::Functions::errorHandle(std::dynamic_pointer_cast<network::ZQRNetworkErrorModel>(object));
    return;
  }
  shell::ZQRStatistic::zqr_clickName("RedeemNextBtnClickCount", "ZQRRedeemResultVc");
  orderRedeemModel = std::dynamic_pointer_cast<ZQRorderRedeemModel>(object);
  const std::string result = orderRedeemModel ? orderRedeemModel->result : std::string();
  // \"1\" is an accepted redemption and \"2\" one under a security risk; both go on to the result
  // page. With another value, or an object of the wrong type, the method stops here and the box is
  // not told to hide.
  if (result != "1" && result != "2") return;
  if (box) box->postHiden();
  const bool risk = result == "2";
  // The redeemed amount is counted for result \"1\" alone, while the click above is counted for
  // each successful reply.
  if (!risk) {
    const std::string fen = foundation::Decimal::fromString(currentDepositDetailModel ? currentDepositDetailModel->inPutRedeemMoney : "").toString();
    shell::ZQRStatistic::zqr_redeemName(
        "IdRedeemCount", {{"uid", session::ZQRUserInfoCenter::share()->userModel->uid()}, {"redeem", fen}});
  }
  auto resultPage = std::make_shared<ZQRRedeemResultVc>();
  // All three fields are set before the push, because the result page reads them in its
  // viewDidLoad and does not refresh afterwards.
  resultPage->currentDepositDetailModel = currentDepositDetailModel;
  resultPage->orderRedeemModel = orderRedeemModel;
  resultPage->isSafeRisk = risk;
  if (auto nav = navigationController()) nav->push(resultPage, true);
}

void ZQRRedeemTradePasswordViewController::didClickForgetPwdBtn() { walletSDKForgetPassword(sharedController()); }

void ZQRRedeemTradePasswordViewController::walletSDKForgetPassword(const std::shared_ptr<uikit::ViewController>& page) {
  // The wallet's own forgotten-password road: certification kind 1, back here when done.
  buy::ZQRPaySDKManager::make()->walletSDKForgetPassword(page);
}

}  // namespace qf::holdings
