/*
 * Runs the certification form from its layout to the page that follows. Rows are stacked downwards
 * through off, and a change of text or of the agreement tick decides afresh whether the button is
 * enabled. A press checks the formats, then posts the texts; the replies come back through weak
 * references, so a page that has gone ignores them. Kind 1 passes its check object on to the reset
 * page, while kind 0 reports to completeBlock or goes on to the first password. The user model in
 * ZQRUserInfoCenter decides which rows are prefilled.
 */
#include "session/ZQRNameCertifyVc.h"

#include <algorithm>

#include "features/cards/base/CardLimitLab.h"
#include "features/cards/base/ZQRBankCardNet.h"
#include "model/ZQRMinePostModel.h"
#include "network/Functions.h"
#include "network/NSStringCommon.h"
#include "network/ZQRNetworkErrorModel.h"
#include "platform/runtime/ClassRegistry.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TextField.h"
#include "session/PopToMark.h"
#include "session/SafeHandle.h"
#include "session/ZQRBindMark.h"
#include "session/ZQRCetiModel.h"
#include "session/ZQRPassVc.h"
#include "session/ZQRUserInfoCenter.h"
#include "session/ZQRUserSafeNet.h"
#include "shell/services/ZQRStatistic.h"
#include "ui/LongPressButton.h"
#include "ui/ZQRBtnBox.h"

namespace qf::session {
namespace {


ZQRUserInfoModel& certifiedUser() { return *ZQRUserInfoCenter::share()->userModel; }

// With both flags set, kind 0 has nothing left to post: checkItems() passes at once and
// nextAction() goes straight to the password page.
bool fullySetUp() { return certifiedUser().certification() && certifiedUser().bankCardRelated(); }

}  // namespace

void ZQRNameCertifyVc::viewDidLoad() {
  ZQRMineScrollVc::viewDidLoad();
  configNavTitle(kind == 1 ? "忘记支付密码" : "实名认证");
  // The rows and the button must exist before the steps below, which fill rows and, for a bound
  // card, enable the button.
  configInPuts();
  std::weak_ptr<ZQRNameCertifyVc> weak = self();
  configTextChangeObseverWithBlock([weak](const std::shared_ptr<uikit::View>&) {
    if (auto page = weak.lock()) page->handleTextReady();
  });
  if (kind == 1) {
    loadDefaultCard();
  } else {
    realNameInfoHandle();
  }
  configBackButtonWithBlock([](uikit::ViewController& page) { static_cast<ZQRNameCertifyVc&>(page).backAction(); });
}

void ZQRNameCertifyVc::viewDidAppear(bool animated) {
  ZQRMineScrollVc::viewDidAppear(animated);
  if (kind == 0) shell::ZQRStatistic::zqr_exposeName("IdRealNameVc");
}

void ZQRNameCertifyVc::viewWillDisappear(bool animated) {
  ZQRMineScrollVc::viewWillDisappear(animated);
  handleInputMode();
}

// Places a row at off and moves off to its lower edge, so the call order sets the screen order.
// The tag is index + 1, and inputWithIndex() finds rows by it: index 2, the card number, carries
// tag 3 in both kinds. A row that can't be made leaves off and rows untouched.
std::shared_ptr<CardInputRow> ZQRNameCertifyVc::addRow(int index, const std::string& placeholder, int limitKind,
                                                       bool line) {
  auto row = CardInputRow::initWithTopOff(off);
  if (!row) return nullptr;
  auto view = row->rowView();
  view->tag = index + 1;
  row->setTitle("", placeholder);
  row->setLimitKind(limitKind);
  if (line) row->addLine();
  scroll->addSubview(view);
  off = view->frame().maxY();
  rows.push_back(row);
  return row;
}

void ZQRNameCertifyVc::configInPuts() {
  off = 10;
  std::weak_ptr<ZQRNameCertifyVc> weak = self();
  addRow(0, "输入真实姓名", CardInputRow::kNone, true);
  addRow(1, "输入身份证号", CardInputRow::kIdNumber, kind == 1);
  if (kind == 0) {
    auto link = cards::CardLimitLab::initWithOff(off + 14.5, navigationController());
    scroll->addSubview(link);
    off = link->frame().maxY() + 10;
    addRow(2, "输入储蓄卡号", CardInputRow::kCardNumber, false);
    off += 41;
    addRow(3, "输入银行预留手机号", CardInputRow::kPhone, true);
    if (auto code = addRow(4, "输入验证码", CardInputRow::kPhone, false)) {
      // The phone number is read when the block runs, not when it is set, so later edits count; a
      // page that has gone gives an empty text.
      code->configRightBtnWithPhoneBlock([weak] {
        auto page = weak.lock();
        if (!page) return std::string();
        shell::ZQRStatistic::zqr_clickName("IdRealNameShortMesShureClick", std::string("IdRealNameSuccessShow"));
        return page->rowText(3);
      });
    }
    bind = ZQRBindMark::initWithBlock([weak](bool) {
      if (auto page = weak.lock()) page->handleTextReady();
    });
    off = bind->configAgree(scroll, off, navigationController());
  } else {
    addRow(2, "暂不支持信用卡，请输入银行卡号", CardInputRow::kCardNumber, false);
  }
  press = ui::LongPressButton::initWithOff(off + 60, "下一步", [weak](ui::LongPressButton&) {
    if (auto page = weak.lock()) page->nextAction();
  });
  press->setEnabled(false);
  scroll->addSubview(press);
  off = press->frame().maxY();
  configKeyBoardObseverWithOff(off + 80);
  // The content fills the screen at least: the keypad's lift is measured
  // against it, so a form well above the keypad is not moved.
  handleContentSize();
}

void ZQRNameCertifyVc::realNameInfoHandle() {
  const auto& model = certifiedUser();
  if (model.certification()) {
    for (int i : {0, 1}) {
      if (auto row = inputWithIndex(i)) row->setInPutState(false);
    }
    if (auto row = inputWithIndex(0)) row->setText(model.realUserName());
    if (auto row = inputWithIndex(1)) row->setText(model.cardId());
  }
  if (model.bankCardRelated()) {
    // With a bound card no code is asked for. The row must leave rows as well as the screen, or
    // textsReady() would go on waiting for its text.
    if (auto code = inputWithIndex(4)) {
      code->rowView()->removeFromSuperview();
      rows.erase(std::remove(rows.begin(), rows.end(), code), rows.end());
    }
    if (auto phone = inputWithIndex(3)) phone->removeLine();
    press->setEnabled(true);
    const auto& card = model.defaultBankCard();
    for (int i : {2, 3}) {
      if (auto row = inputWithIndex(i)) row->setInPutState(false);
    }
    if (auto row = inputWithIndex(2))
      row->setText(network::Functions::bankCardNoWithStr(card ? card->bankCardNoMask.value_or("") : ""));
    if (auto row = inputWithIndex(3)) row->setText(card ? card->mobile.value_or("") : "");
  }
}

void ZQRNameCertifyVc::loadDefaultCard() {
  std::weak_ptr<ZQRNameCertifyVc> weak = self();
  cards::ZQRBankCardNet::fetchDefaultBankCardModel([weak](std::optional<cards::ZQRBankCardModel> card) {
    auto page = weak.lock();
    // Without a card last4No stays empty, and checkItems() then refuses a number of more than four
    // digits.
    if (!page || !card || card->lastNo().empty()) return;
    page->last4No = card->lastNo();
    if (auto row = page->inputWithIndex(2))
      row->setTitle("尾号" + page->last4No + "的银行卡号", "输入尾号" + page->last4No + "的银行卡号");
  });
}

std::shared_ptr<CardInputRow> ZQRNameCertifyVc::inputWithIndex(int index) const {
  for (const auto& row : rows)
    if (row->rowView()->tag == index + 1) return row;
  return nullptr;
}

std::string ZQRNameCertifyVc::rowText(int index) const {
  auto row = inputWithIndex(index);
  return row ? row->text() : std::string();
}

// Kind 0 also needs the agreement ticked; a form without rows is not ready.
bool ZQRNameCertifyVc::textsReady() const {
  if (rows.empty()) return false;
  for (const auto& row : rows)
    if (!row->hasText()) return false;
  return kind != 0 || (bind && bind->ticked());
}

void ZQRNameCertifyVc::handleTextReady() {
  // The button is built last, after the rows and the agreement whose changes lead here, so it may
  // still be null.
  if (press) press->setEnabled(textsReady());
}

bool ZQRNameCertifyVc::checkItems() {
  if (kind == 0 && fullySetUp()) return true;
  bool ok = true;
  for (int tag = 1; tag <= 4; ++tag) {
    // formatHandle() comes first in the expression so that it runs for each row, even after one
    // has failed; a true result marks the row as wrong. The tags stop at 4, so the code row, tag
    // 5, isn't checked here.
    if (auto row = inputWithIndex(tag - 1)) ok = !row->formatHandle() && ok;
  }
  if (kind == 1) {
    // Spaces are dropped before the comparison: 6222 0000 1234 gives the ending 1234, which must
    // equal last4No. Four digits or fewer skip it.
    const std::string digits = network::strWithOutSub(rowText(2), " ");
    if (digits.size() > 4 && digits.substr(digits.size() - 4) != last4No) {
      network::Functions::infoHandle(kCardMismatchText);
      ok = false;
    }
  }
  return ok;
}

void ZQRNameCertifyVc::handleInputMode() {
  for (const auto& row : rows) row->filed()->resignFirstResponder();
}

void ZQRNameCertifyVc::nextAction() {
  if (!checkItems()) {
    // The button stays off until a change of text or tick brings handleTextReady() to decide
    // again.
    press->setEnabled(false);
    return;
  }
  handleInputMode();
  if (kind == 1) return postCheckUserAction();
  shell::ZQRStatistic::zqr_clickName("IdRealNamePostClick", std::string("IdRealNamShortMesShow"));
  if (fullySetUp()) return gotoSetPassVc();
  postNameCertifcation();
}

void ZQRNameCertifyVc::postNameCertifcation() {
  press->requestAnimation();
  param.cardId = rowText(1);
  param.userName = rowText(0);
  param.bankCardNo = network::strWithOutSub(rowText(2), " ");
  param.telephone = rowText(3);
  param.messageCode = rowText(4);
  param.param = mParam;
  std::weak_ptr<ZQRNameCertifyVc> weak = self();
  ZQRUserSafeNet::postCertificationWithParam(param, [weak](bool success,
                                                           std::shared_ptr<model::ZQRNetworkModel> object) {
    auto page = weak.lock();
    if (!page) return;
    page->press->removeAnimation();
    if (!success) {
      auto error = std::dynamic_pointer_cast<network::ZQRNetworkErrorModel>(object);
      // Kept for completeBlock, which receives the last outcome if the user then goes back.
      page->resultDic = error ? nlohmann::json{{"message", error->message()}, {"code", error->code()}}
                              : nlohmann::json{{"message", ""}};
      network::Functions::errorHandle(error);
      return;
    }
    auto model = std::dynamic_pointer_cast<ZQRCetiModel>(object);
    if (!model || !model->result) {
      page->resultDic = {{"message", model ? model->message : ""}};
      network::Functions::infoHandle(model ? model->message : "");
      return;
    }
    page->resultDic = model->ldResult.is_object() ? model->ldResult : nlohmann::json();
    auto center = ZQRUserInfoCenter::share();
    center->requestData();
    // The flags are set here too, so the pages that follow need not wait for requestData() to
    // bring them.
    center->userModel->setCertification(true);
    center->userModel->setBankCardRelated(true);
    page->successHandle();
    shell::ZQRStatistic::zqr_verifyWithName("IdRealNameSuccess");
  });
}

void ZQRNameCertifyVc::postCheckUserAction() {
  press->requestAnimation();
  // These fields are needed beyond this request: successHandle() hands the same object to
  // ZQRPassVc, whose reset request is made from it.
  check->userName = rowText(0);
  check->bankCardNo = network::strWithOutSub(rowText(2), " ");
  check->cardId = rowText(1);
  check->markVc = markVc;
  std::weak_ptr<ZQRNameCertifyVc> weak = self();
  ZQRUserSafeNet::fetchToCheckUserWithCheck(*check, [weak](bool success,
                                                           std::shared_ptr<model::ZQRNetworkModel> object) {
    auto page = weak.lock();
    if (!page) return;
    page->press->removeAnimation();
    if (!success) return network::Functions::errorHandle(std::dynamic_pointer_cast<network::ZQRNetworkErrorModel>(object));
    auto model = std::dynamic_pointer_cast<model::ZQRMinePostModel>(object);
    if (!model || !model->result) return network::Functions::infoHandle(model ? model->message() : "");
    page->successHandle();
  });
}

// Kind 1 opens the password page at kind 3, the first of its two reset pages. Kind 0 reports 1 to
// completeBlock while SafeHandle stands at step 2, and otherwise goes on to set the first
// password.
void ZQRNameCertifyVc::successHandle() {
  if (kind == 1) {
    auto next = std::make_shared<ZQRPassVc>();
    next->kind = 3;
    next->check = check;
    if (auto nav = navigationController()) nav->push(next, true);
    return;
  }
  if (SafeHandle::share()->mStep() == 2 && NameCertifyPage::completeBlock) return NameCertifyPage::completeBlock(1, resultDic);
  auto center = ZQRUserInfoCenter::share();
  center->userModel->setBankCardRelated(true);
  center->requestData();
  gotoSetPassVc();
}

// Kind 5 starts the first setting of a password. A new CheckObject is used, so nothing entered in
// another flow carries over, and completeBlock travels along in it for the password pages to call.
void ZQRNameCertifyVc::gotoSetPassVc() {
  auto next = std::make_shared<ZQRPassVc>();
  next->kind = 5;
  next->check = std::make_shared<CheckObject>();
  // Without an opener's page to go back to, the flow returns here.
  next->check->markVc = markVc.lock() ? markVc : std::weak_ptr<uikit::ViewController>(sharedController());
  if (auto block = NameCertifyPage::completeBlock) {
    next->check->completeBlock = [block](int index, const nlohmann::json& object) { block(index, object); };
  }
  next->check->actionBlock = [](const std::shared_ptr<uikit::ViewController>& page) {
    if (auto base = std::dynamic_pointer_cast<shell::ZQRBaseViewController>(page))
      base->popToVcOfClassName("ZQRSafeVC", true);
  };
  if (auto nav = navigationController()) nav->push(next, true);
}

void ZQRNameCertifyVc::backAction() {
  if (kind != 1) return returnVc();
  std::weak_ptr<ZQRNameCertifyVc> weak = self();
  auto box = ui::ZQRBtnBox::initWithAction([weak](int index) {
    if (auto page = weak.lock(); page && index == 1) page->returnVc();
  });
  box->configTitle("确定放弃重置支付密码?");
  box->show();
}

void ZQRNameCertifyVc::returnVc() {
  // completeBlock or the pop may drop the last owner of the page, so it is held until the method
  // ends.
  auto keep = self();
  // The opener's block replaces the pop: with one set, this page doesn't leave by itself.
  if (NameCertifyPage::completeBlock) return NameCertifyPage::completeBlock(0, resultDic);
  popToMark(*this, markVc, true);
}

}  // namespace qf::session
