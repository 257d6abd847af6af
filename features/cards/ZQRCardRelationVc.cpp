/*
 * Builds a five-row form for binding a bank card and carries it from input to the result. Each
 * text change or agreement tick re-evaluates longBtnEnable, which switches the confirm button. A
 * press runs checkItems, posts makeParam and handles the reply: successHandle either calls the
 * opener's block and pops, or shows an overlay whose choice goes to overlayAction. Callbacks hold
 * the page weakly, so a reply may arrive after the page has gone. Rows must be built before the
 * button, because the running offset places each part below the last.
 */
#include "features/cards/ZQRCardRelationVc.h"

#include "features/cards/InPutView.h"
#include "features/cards/base/CardLimitLab.h"
#include "features/cards/base/ZQRBankCardNet.h"
#include "features/cards/base/ZQRCashBox.h"
#include "features/cards/base/ZQRSuccessView.h"
#include "network/Functions.h"
#include "network/NSStringCommon.h"
#include "network/ZQRNetworkErrorModel.h"
#include "platform/runtime/ClassRegistry.h"
#include "platform/runtime/RunLoop.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/TextField.h"
#include "session/CheckObject.h"
#include "session/PopToMark.h"
#include "session/ZQRBindMark.h"
#include "session/ZQRPassVc.h"
#include "session/ZQRUserInfoCenter.h"
#include "shell/services/ZQRStatistic.h"
#include "ui/LongPressButton.h"

namespace qf::cards {
namespace {

// The constant exists for its side effect: its initializer registers the page under its class name
// before anything reads the value.
[[maybe_unused]] const bool registeredZQRCardRelationVc =
    platform::ClassRegistry::shared().registerType<ZQRCardRelationVc, uikit::ViewController>(
        ZQRCardRelationVc::kClassName, "ZQRMineScrollVc");

session::ZQRUserInfoModel& bindingUser() { return *session::ZQRUserInfoCenter::share()->userModel; }

void afterOnMain(double seconds, std::function<void()> fn) {
  platform::RunLoop::main().postAfter(seconds, std::move(fn));
}

struct RowPlan {
  std::string placeholder;
  int kind;
  bool line;
};

}  // namespace

// Uses the null-checking lookup because rows_ is still empty if viewDidLoad never ran.
ZQRCardRelationVc::~ZQRCardRelationVc() {
  for (int index : {2, 3}) {
    if (auto field = inputFiledWithIndex(index)) field->resignFirstResponder();
  }
}

void ZQRCardRelationVc::viewDidLoad() {
  ZQRMineScrollVc::viewDidLoad();
  configBackButtonWithBlock([](uikit::ViewController& page) { static_cast<ZQRCardRelationVc&>(page).backAction(); });
  setPrivateMark(true);
  configNavTitle(kTitle);
  off = 14.5;
  buildRows();
  std::weak_ptr<ZQRCardRelationVc> weak = self();
  // The button is created after this block, so a tick that arrives early must find press null and
  // do nothing.
  bindMark = session::ZQRBindMark::initWithBlock([weak](bool) {
    if (auto page = weak.lock(); page && page->press) page->press->setEnabled(page->longBtnEnable());
  });
  off = bindMark->configAgree(scroll, off, navigationController());
  press = ui::LongPressButton::initWithOff(off + 15, kConfirmTitle, [weak](ui::LongPressButton& button) {
    if (auto page = weak.lock()) page->pressAction(button);
  });
  press->setEnabled(false);
  scroll->addSubview(press);
  off = press->frame().maxY() + 30;
  handleContentSizeWithOff(0);
  // Text is the other half of longBtnEnable, next to the tick. This also lets an edit re-enable a
  // button that a failed check in pressAction switched off.
  configTextChangeObseverWithBlock([weak](const std::shared_ptr<uikit::View>&) {
    if (auto page = weak.lock(); page && page->press) page->press->setEnabled(page->longBtnEnable());
  });
  configKeyBoardObseverWithOff(press->frame().maxY() + 94);
}

void ZQRCardRelationVc::buildRows() {
  const auto& user = bindingUser();
  // The order here is the row index used elsewhere: 0 name, 1 ID number, 2 card number, 3 phone, 4
  // message code. Moving a row means changing checkItems, makeParam and the phone lookup too.
  const RowPlan plans[kRowCount] = {
      {user.realUserName(), session::CardInputRow::kNone, true},
      {user.cardId(), session::CardInputRow::kIdNumber, false},
      {"输入储蓄卡号", session::CardInputRow::kCardNumber, false},
      {"输入银行预留手机号", session::CardInputRow::kPhone, true},
      {"输入验证码", session::CardInputRow::kPhone, false},
  };
  std::weak_ptr<ZQRCardRelationVc> weak = self();
  for (int index = 0; index < kRowCount; ++index) {
    const auto& plan = plans[index];
    auto row = InPutView::initWithTopOff(off);
    row->backgroundColor = uikit::Color::white();
    scroll->addSubview(row);
    row->setLimitKind(plan.kind);
    if (index == 1) scroll->addSubview(CardLimitLab::initWithOff(row->frame().maxY() + 14.5, navigationController()));
    if (index == 4) {
      // The phone is read when the block runs, so the code row gets what row 3 holds at that
      // moment, or an empty string if the page has gone.
      row->configRightBtnWithPhoneBlock([weak] {
        auto page = weak.lock();
        auto phone = page ? page->inputWithIndex(3) : nullptr;
        return phone ? phone->text() : std::string();
      });
    }
    row->setTitle("", plan.placeholder);
    row->tag = kRowTag + index;
    off = row->frame().maxY();
    if (plan.line) row->addLine();
    if (index <= 1) row->setInPutState(false);
    // Leaves a gap below the ID and card number rows. With the ID row ending at 100, its limit
    // label starts at 114.5 and the card number row at 141.
    if (index == 1 || index == 2) off += 41;
    rows_.push_back(row);
  }
}

std::shared_ptr<InPutView> ZQRCardRelationVc::inputWithIndex(int index) const {
  for (const auto& row : rows_)
    if (row->tag == kRowTag + index) return row;
  return nullptr;
}

std::shared_ptr<uikit::TextField> ZQRCardRelationVc::inputFiledWithIndex(int index) const {
  auto row = inputWithIndex(index);
  return row ? row->filed() : nullptr;
}

bool ZQRCardRelationVc::checkItems() {
  bool ok = true;
  for (int index : {0, 1, 3}) {
    // formatHandle returns true when a row blocks. It stands before "&& ok" so that later rows are
    // still checked after an earlier one failed.
    if (auto row = inputWithIndex(index)) ok = !row->formatHandle() && ok;
  }
  return ok;
}

bool ZQRCardRelationVc::longBtnEnable() const {
  if (rows_.empty()) return false;
  for (const auto& row : rows_)
    if (!row->hasText()) return false;
  return bindMark && bindMark->ticked();
}

// Name and ID number come from the account, not from the fixed rows. The card number goes through
// strWithOutSub to lose its blanks; a row that is not found gives an empty string.
PostBindCardParam ZQRCardRelationVc::makeParam() const {
  const auto& user = bindingUser();
  PostBindCardParam param;
  param.cardId = user.cardId();
  param.userName = user.realUserName();
  auto text = [this](int index) {
    auto row = inputWithIndex(index);
    return row ? row->text() : std::string();
  };
  param.bankCardNo = network::strWithOutSub(text(2), " ");
  param.telephone = text(3);
  param.messageCode = text(4);
  return param;
}

void ZQRCardRelationVc::resignResponders() {
  for (const auto& row : rows_) row->filed()->resignFirstResponder();
}

void ZQRCardRelationVc::pressAction(ui::LongPressButton& button) {
  if (!checkItems()) {
    // Stays off until the next edit or tick makes longBtnEnable run again.
    button.setEnabled(false);
    return;
  }
  shell::ZQRStatistic::zqr_clickName("IdBankCardSureClick", std::string("IdBankCardSuccessShow"));
  shell::ZQRStatistic::zqr_clickName("IdBankCardMesSureClick", std::string("IdBankCardSuccessShow"));
  button.requestAnimation();
  resignResponders();
  std::weak_ptr<ZQRCardRelationVc> weak = self();
  ZQRBankCardNet::postUserToBankCardRelationWithParam(
      makeParam(), [weak](bool success, std::shared_ptr<model::ZQRNetworkModel> object) {
        // The messages need no page: they show on the window even when the
        // page has gone meanwhile.
        if (!success) {
          auto error = std::dynamic_pointer_cast<network::ZQRNetworkErrorModel>(object);
          afterOnMain(kErrorDelay, [error] { network::Functions::errorHandle(error); });
        }
        auto model = std::dynamic_pointer_cast<ZQRCardBindModel>(object);
        // A reply can succeed as a request and still not bind: it must also be of the right type
        // and carry a result that tests true.
        const bool bound = success && model && model->result;
        if (success && !bound) network::Functions::infoHandle(kFailedText);
        auto page = weak.lock();
        if (!page || !page->press) {
          // The card is bound whether or not the page is still there.
          if (bound) {
            session::ZQRUserInfoCenter::share()->requestData();
            cashShow(*model);
          }
          return;
        }
        // The local pointers keep page and button alive, so the animation can still be removed
        // after successHandle has popped the page.
        auto button = page->press;
        if (bound) page->successHandle(*button, model);
        button->removeAnimation();
      });
}

void ZQRCardRelationVc::successHandle(ui::LongPressButton& button, const std::shared_ptr<ZQRCardBindModel>& model) {
  auto keep = self();
  shell::ZQRStatistic::zqr_addCard();
  button.removeAnimationWithTitle("", nullptr);
  session::ZQRUserInfoCenter::share()->requestData();
  if (bindSuccess_) {
    // Runs a copy, so the opener may replace or clear bindSuccess_ from inside its own block.
    auto block = bindSuccess_;
    block(*model);
    if (auto nav = navigationController()) nav->pop(true);
  } else {
    std::weak_ptr<ZQRCardRelationVc> weak = self();
    auto overlay = ZQRSuccessView::initWithAction([weak](int index) {
      if (auto page = weak.lock()) page->overlayAction(index);
    });
    overlay->setKind(0);
    // The overlay gets its own copy of the card, independent of the reply's lifetime.
    overlay->setBankModel(model->bank ? std::make_shared<ZQRBankCardModel>(*model->bank) : nullptr);
    overlay->show();
  }
  cashShow(*model);
}

void ZQRCardRelationVc::cashShow(const ZQRCardBindModel& model) {
  // An empty object grants nothing either.
  if (!model.promotionInfo || (!model.promotionInfo->name && !model.promotionInfo->money)) return;
  // Copied because the box opens half a second later, when the reply may be gone.
  const auto promotion = *model.promotionInfo;
  afterOnMain(kCashDelay, [promotion] {
    auto box = ZQRCashBox::initWithAction([](int) {});
    // Whole yuan: the fen beyond them are dropped.
    const auto fen = static_cast<long long>(promotion.money.value_or(0));
    // Integer division: 1299 fen show as 12 yuan, and a promotion without money shows 0.
    box->configMoney(static_cast<double>(fen / 100), promotion.name);
    box->show();
  });
}

// Index 1 leads onward and any other index goes back. A missing trade password comes first and
// hands the return mark to the password page; after that, only an opener that set fromeCardVc gets
// the switch to tab 1.
void ZQRCardRelationVc::overlayAction(int index) {
  auto keep = self();
  if (index != 1) return popBackWithRequestInfo(true);
  if (!bindingUser().hasTradePassword()) {
    auto next = std::make_shared<session::ZQRPassVc>();
    next->kind = 5;
    next->check = std::make_shared<session::CheckObject>();
    next->check->markVc = markVc_;
    if (auto nav = navigationController()) nav->push(next, true);
    return;
  }
  if (!fromeCardVc) return popBackWithRequestInfo(true);
  if (auto tabs = std::dynamic_pointer_cast<uikit::TabBarController>(network::Functions::rootVc()))
    tabs->setSelectedIndex(1);
  if (auto nav = navigationController()) nav->popToRoot(false);
}

void ZQRCardRelationVc::popBackWithRequestInfo(bool requestInfo) {
  // Popping may drop the last outside reference to this page, and fromeCardVc is still read
  // afterwards.
  auto keep = self();
  session::popToMark(*this, markVc_, true);
  if (fromeCardVc && requestInfo) session::ZQRUserInfoCenter::share()->requestData();
}

void ZQRCardRelationVc::backAction() {
  auto nav = navigationController();
  if (!nav) return;
  // A password page of kind 7 directly below is skipped on the way back. With A, that page and
  // this one on the stack, back lands on A; with nothing under it, on the root.
  auto below = std::dynamic_pointer_cast<session::ZQRPassVc>(preVc(1));
  if (below && below->kind == 7) {
    if (auto target = preVc(2)) {
      nav->popTo(target, true);
    } else {
      nav->popToRoot(true);
    }
    return;
  }
  nav->pop(true);
}

}  // namespace qf::cards
