/*
 * Drives the trade-password flows as a chain of pages, instances of one class told apart by kind.
 * The pages of a flow share one CheckObject: a page writes its entry there in loadCheck() and
 * pushes the next, and the last one compares, posts and reports the outcome. Kinds run 0, 1, 2 for
 * a change, 3, 4 for a reset and 5, 6 for the first setting, while 7 verifies the password alone.
 * A mismatch at the confirmation pops back to the entry page through the shared noMatch flag.
 */
#include "session/ZQRPassVc.h"

#include "features/cards/base/ZQRSuccessView.h"
#include "model/ZQRMinePostModel.h"
#include "network/Functions.h"
#include "network/ZQRNetworkErrorModel.h"
#include "platform/partners/SecurePasswordField.h"
#include "platform/runtime/ClassRegistry.h"
#include "platform/runtime/RunLoop.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TabBarController.h"
#include "session/GatePages.h"
#include "session/MesCodeBtn.h"
#include "session/PopToMark.h"
#include "session/SafeHandle.h"
#include "session/SafeInput.h"
#include "session/ShortMsSendBox.h"
#include "session/ZQRCheckTradePwdModel.h"
#include "session/ZQRUserInfoCenter.h"
#include "session/ZQRUserSafeNet.h"
#include "shell/services/NSObjectZQR_Statistic.h"
#include "shell/services/ZQRStatistic.h"
#include "ui/AnimationLabel.h"
#include "ui/LongPressButton.h"
#include "ui/ZQRBtnBox.h"

namespace qf::session {
namespace {

using uikit::Color;
using uikit::Rect;


struct KindRow {
  const char* title;
  const char* prompt;
  const char* button;
};
// The index is the kind, so the rows must keep their order: row 4 is the confirmation of a reset.
const KindRow kKinds[] = {
    {"修改支付密码", "请您输入原始密码", "下一步"},
    {"修改支付密码", "请设置支付密码", ""},
    {"修改支付密码", "请您再次输入新密码", "确认修改"},
    {"设置支付密码", "请您设置支付密码", ""},
    {"设置支付密码", "请您再次输入确认支付密码", "确认"},
    {"实名认证", "请设置支付密码", ""},
    {"实名认证", "请您再次输入新密码", "确认"},
    {"输入密码", "请您输入支付密码，验证身份", "下一步"},
};
// A kind outside 0 to 7 falls back to row 0 instead of reading past the table.
const KindRow& row(int kind) { return kKinds[kind >= 0 && kind <= 7 ? kind : 0]; }

// Runs fn on the page after kNextDelay, or not at all if the page has gone by then.
void after(const std::weak_ptr<ZQRPassVc>& weak, std::function<void(ZQRPassVc&)> fn) {
  platform::RunLoop::main().postAfter(ZQRPassVc::kNextDelay, [weak, fn = std::move(fn)] {
    if (auto page = weak.lock()) fn(*page);
  });
}

}  // namespace

std::string ZQRPassVc::titleForKind(int kind) { return row(kind).title; }
std::string ZQRPassVc::promptForKind(int kind) { return row(kind).prompt; }
std::string ZQRPassVc::buttonTitleForKind(int kind) { return row(kind).button; }

// Adds the minutes to wait when the code says locked, and the tries left otherwise. With no
// message and a remainNum of 3 the text is 您还可以尝试3次; with a message, a comma joins the two.
// Without a number the message stands alone, or kServiceErrorText if that is empty too.
std::string ZQRPassVc::refusalText(const std::string& code, const std::string& message, const std::string& remainNum,
                                   const std::string& remianMinute) {
  const bool locked = code == ZQRCheckTradePwdModel::kLockedCode;
  const std::string& number = locked ? remianMinute : remainNum;
  if (number.empty()) return message.empty() ? kServiceErrorText : message;
  const std::string tail = locked ? "请" + number + "分钟后再试" : "您还可以尝试" + number + "次";
  return message.empty() ? tail : message + "," + tail;
}

// Kinds without a successor give 0, the first page of a change, so call it just on pages that lead
// on.
int ZQRPassVc::nextPkind() const {
  switch (kind) {
    case 0:
      return 1;
    case 1:
      return 2;
    case 3:
      return 4;
    case 5:
      return 6;
    default:
      return 0;
  }
}

void ZQRPassVc::setCompleteBlock(std::function<void(int, const nlohmann::json&)> block) {
  check->completeBlock = std::move(block);
}

void ZQRPassVc::viewDidLoad() {
  ZQRMineScrollVc::viewDidLoad();
  // Only the confirmation of a first setting is reported when it shows.
  shell::setZqr_widget_name(sharedController(), currentName());
  configBackButtonWithBlock([](uikit::ViewController& page) { static_cast<ZQRPassVc&>(page).backAction(); });
  configNavTitle(titleForKind(kind));
  const double w = uikit::Screen::width();
  std::weak_ptr<ZQRPassVc> weak = self();

  label = std::make_shared<ui::AnimationLabel>(Rect{0, 30, w, 16.5});
  label->textAlignment = uikit::TextAlignment::Center;
  label->font = uikit::Font::system(16);
  label->textColor = Color::rgb(51, 51, 51);
  scroll->addSubview(label);

  input = SafeInput::initWithCount(6, label->frame().maxY() + 20, check->ranNum.empty());
  // The flow's factor serves every page of it: no page fetches it twice.
  if (input->mfield() && !check->ranNum.empty()) input->mfield()->setFactor(check->ranNum);
  // btn is looked up at each change because it is built later, and pages with newBool() have none.
  input->insertChangeBlock = [weak](SafeInput& in) {
    auto page = weak.lock();
    if (page && page->btn) page->btn->setEnabled(in.max());
  };
  if (newBool()) {
    input->borderBlock = [weak](SafeInput&) { after(weak, [](ZQRPassVc& page) { page.gotoNextPassVc(); }); };
  }
  scroll->addSubview(input);

  if (checkBool()) {
    const Rect inputFrame = input->frame();
    forgotButton = std::make_shared<uikit::Button>(Rect{inputFrame.maxX() - 120, inputFrame.maxY(), 120, 30});
    forgotButton->setTitle(kForgotText);
    forgotButton->titleLabel()->font = uikit::Font::system(12);
    forgotButton->titleLabel()->textAlignment = uikit::TextAlignment::Right;
    forgotButton->setTitleColor(Color::rgb(37, 145, 255));
    forgotButton->addAction(
        [weak](uikit::Control&) {
          if (auto page = weak.lock()) page->openForgot();
        },
        uikit::TouchUpInside);
    scroll->addSubview(forgotButton);
  }
  off = input->frame().maxY();
  if (!newBool()) {
    btn = ui::LongPressButton::initWithOff(input->frame().maxY() + 40, buttonTitleForKind(kind),
                                           [weak](ui::LongPressButton&) {
                                             if (auto page = weak.lock()) page->btnAction();
                                           });
    btn->setEnabled(false);
    scroll->addSubview(btn);
    off = btn->frame().maxY();
  }
  configKeyBoardObseverWithOff(off + 44);
  // The content fills the screen at least: the keypad's lift is measured
  // against it, so a form well above the keypad is not moved.
  handleContentSize();
  input->configBgScroll(scroll, (btn ? btn->frame().maxY() : input->frame().maxY()) + 30);
}

void ZQRPassVc::viewDidAppear(bool animated) {
  ZQRMineScrollVc::viewDidAppear(animated);
  // noMatch is set by the confirmation page just before it pops back here. It is cleared once
  // shown, so the next appearance has the normal prompt.
  if (check->noMatch) {
    noSameLoad();
    check->noMatch = false;
  } else {
    configInfo(promptForKind(kind), false);
  }
  input->showKeyBoard();
}

void ZQRPassVc::viewWillDisappear(bool animated) {
  ZQRMineScrollVc::viewWillDisappear(animated);
  if (input) input->resignKeyBoard();
}

void ZQRPassVc::configInfo(const std::string& text, bool red) {
  label->textColor = red ? Color::rgb(254, 78, 78) : Color::rgb(51, 51, 51);
  label->setText(text);
}

void ZQRPassVc::noSameLoad() {
  if (!newBool()) return;
  configInfo(kMismatchText, true);
  input->reset();
}

void ZQRPassVc::openForgot() {
  auto [page, certify] = makeGatePage<NameCertifyPage>(NameCertifyPage::kClassName);
  if (!certify) return;
  certify->kind = 1;
  // The reset flow inherits the mark, so it can end at the page this flow was to return to.
  certify->markVc = check->markVc;
  if (auto nav = navigationController()) nav->push(page, true);
}

void ZQRPassVc::btnAction() {
  if (input->mfield()) input->mfield()->resignFirstResponder();
  if (checkBool()) return checkPassAction();
  if (secondBool()) newPassPost();
}

// Checks the typed password with the server. An accepted one leads on from kind 0, while kind 7
// leaves the next step to actionBlock. A failed request or a refusal clears the field for a new
// try; a refusal also puts its reason in the label.
void ZQRPassVc::checkPassAction() {
  btn->requestAnimation();
  std::weak_ptr<ZQRPassVc> weak = self();
  ZQRUserSafeNet::fetchOriginTradePassWord(
      input->outString(), [weak](bool success, std::shared_ptr<model::ZQRNetworkModel> object) {
        auto page = weak.lock();
        if (!page) return;
        page->btn->removeAnimation();
        if (!success) {
          network::Functions::errorHandle(std::dynamic_pointer_cast<network::ZQRNetworkErrorModel>(object));
          page->input->reset();
          page->input->showKeyBoard();
          return;
        }
        auto model = std::dynamic_pointer_cast<ZQRCheckTradePwdModel>(object);
        if (model && model->result) {
          if (page->kind == 0) return page->gotoNextPassVc();
          if (page->kind == 7 && page->check->actionBlock) page->check->actionBlock(page);
          return;
        }
        page->btn->setEnabled(false);
        page->configInfo(model ? refusalText(model->code, model->message, model->remainNum, model->remianMinute)
                               : kServiceErrorText,
                         true);
        page->input->reset();
        // The entry starts again at once, as the secure field takes the focus back.
        page->input->showKeyBoard();
      });
}

// Writes this page's entry into the shared object and returns that object, not a copy. The new
// password is kept as compareString(), the form newPassPost() compares, and the confirmation as
// outString(), the form that is posted.
std::shared_ptr<CheckObject> ZQRPassVc::loadCheck() {
  const auto& field = input->mfield();
  if (kind == 0) {
    check->originPass = input->outString();
    check->ranNum = field ? field->factor() : std::string();
  } else if (newBool()) {
    check->md5Pass = input->compareString();
    // The first factor obtained is kept, as later pages load theirs from ranNum.
    if (field && check->ranNum.empty() && !field->factor().empty()) check->ranNum = field->factor();
  } else if (secondBool()) {
    check->passWord = input->outString();
  }
  return check;
}

void ZQRPassVc::gotoNextPassVc() {
  auto next = std::make_shared<ZQRPassVc>();
  next->kind = nextPkind();
  next->check = loadCheck();
  if (auto nav = navigationController()) nav->push(next, false);
}

void ZQRPassVc::newPassPost() {
  if (input->compareString() != check->md5Pass) {
    // The flag has to be set before the pop, as the page underneath reads it in viewDidAppear().
    check->noMatch = true;
    if (auto nav = navigationController()) nav->pop(false);
    return;
  }
  if (kind != 6) return messageHandle();
  btn->requestAnimation();
  std::weak_ptr<ZQRPassVc> weak = self();
  ZQRUserSafeNet::postSetTradePassWordWithPassWord(
      input->outString(), [weak](bool success, std::shared_ptr<model::ZQRNetworkModel> object) {
        auto page = weak.lock();
        if (!page) return;
        page->commonHandle(object, success);
        page->btn->removeAnimation();
      });
}

// Shows the code box from the send's start callback, then posts when the box reports 1. The code
// reaches the request through check->messageCode, and kind 2 posts a change where kind 4 posts a
// reset. The box is a member, so commonHandle() can close it, and its blocks hold the page weakly,
// since the page owns the box.
void ZQRPassVc::messageHandle() {
  std::weak_ptr<ZQRPassVc> weak = self();
  box = ShortMsSendBox::initWithAction([weak](int index) {
    auto page = weak.lock();
    if (!page || index != 1) return;
    page->btn->requestAnimation();
    auto done = [weak](bool success, std::shared_ptr<model::ZQRNetworkModel> object) {
      auto p = weak.lock();
      if (!p) return;
      p->commonHandle(object, success);
      p->btn->removeAnimation();
    };
    if (page->kind == 2) {
      ZQRUserSafeNet::postChangeTradePassWordWithCheck(*page->loadCheck(), done);
    } else {
      ZQRUserSafeNet::postResetTradePassWordWithCheck(*page->loadCheck(), done);
    }
  });
  box->sendBtn->kind = MesCodeBtn::kTradePassword;
  box->sendBtn->press = btn;
  box->infoBlock = [weak](const std::string& code) {
    if (auto page = weak.lock()) page->check->messageCode = code;
  };
  box->sendBtn->sendMesWithStartBlock([weak](MesCodeBtn&) {
    auto page = weak.lock();
    if (!page || !page->box) return;
    page->box->show();
    page->btn->removeAnimation();
  });
}

// Handles the replies to the first setting, the change and the reset. A failed request shows its
// error after a delay, a refused one brings the keyboard back and shows the server's message, and
// success hides the box and shows the result view.
void ZQRPassVc::commonHandle(const std::shared_ptr<model::ZQRNetworkModel>& reply, bool success) {
  if (box) box->closeCircle();
  std::weak_ptr<ZQRPassVc> weak = self();
  if (!success) {
    auto error = std::dynamic_pointer_cast<network::ZQRNetworkErrorModel>(reply);
    after(weak, [error](ZQRPassVc&) { network::Functions::errorHandle(error); });
    return;
  }
  auto model = std::dynamic_pointer_cast<model::ZQRMinePostModel>(reply);
  if (!model || !model->result) {
    if (input->mfield()) input->showKeyBoard();
    network::Functions::infoHandle(model ? model->message() : kServiceErrorText);
    return;
  }
  if (box) box->postHiden();
  auto center = ZQRUserInfoCenter::share();
  center->requestData();
  auto view = cards::ZQRSuccessView::initWithAction([weak](int index) {
    if (auto page = weak.lock()) page->successAction(index);
  });
  // Kinds 2 and 4 have their own success views; kind 6 uses view kind 1 and marks the user as
  // having a password.
  if (kind == 4 || kind == 2) {
    view->setKind(kind);
  } else {
    center->userModel->setHasTradePassword(true);
    view->setKind(1);
    shell::ZQRStatistic::zqr_pwSetWithName("IdPassSetSuccess");
  }
  platform::RunLoop::main().postAfter(kNextDelay, [weak, view] {
    if (weak.lock()) view->show();
  });
}

void ZQRPassVc::successAction(int index) {
  // The callback or the pop may release this page, whose members are read further down.
  auto keep = self();
  ZQRUserInfoCenter::share()->requestData();
  if (check->completeBlock) {
    check->completeBlock(index, nullptr);
  } else {
    popAction(false);
  }
  // The risk test is opened just after a first setting, on index 1, for a user not yet tested and
  // with the third tab (index 2) selected.
  if (index != 1 || kind != 6 || ZQRUserInfoCenter::share()->userModel->isRiskTested()) return;
  auto tabs = std::dynamic_pointer_cast<uikit::TabBarController>(network::Functions::rootVc());
  if (!tabs || tabs->selectedIndex() != 2) return;
  shell::ZQRStatistic::zqr_clickName("IdGotoRisk", std::string("ZQRRiskEvaluationViewController"));
  SafeHandle::share()->riskPresentWithLastAction(false);
}

// Pages with checkBool() leave at once; the others ask first. On kind 6 the question reads
// 确定放弃实名认证?
void ZQRPassVc::backAction() {
  if (checkBool()) return animBack(true);
  std::weak_ptr<ZQRPassVc> weak = self();
  auto confirm = ui::ZQRBtnBox::initWithAction([weak](int index) {
    if (auto page = weak.lock(); page && index == 1) page->animBack(true);
  });
  confirm->configTitle("确定放弃" + titleForKind(kind) + "?");
  confirm->show();
}

// Index 0 tells completeBlock that the flow was given up. Kind 7 is a single page and pops just
// itself, while the others return to the marked page.
void ZQRPassVc::animBack(bool animated) {
  auto keep = self();
  if (check->completeBlock) check->completeBlock(0, nullptr);
  if (kind == 7) {
    if (auto nav = navigationController()) nav->pop(animated);
    return;
  }
  popAction(animated);
}

void ZQRPassVc::popAction(bool animated) { popToMark(*this, check->markVc, animated); }

}  // namespace qf::session
