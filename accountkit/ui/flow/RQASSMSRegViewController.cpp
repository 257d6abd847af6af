/*
 * Lets the user register by sending an SMS: the screen shows the service's number, and the send
 * button opens the messaging app addressed to it. The layout is a builder registered by name, and
 * viewDidLoad() then fills its views and connects the buttons. The selected state of the agree
 * button is the only record of consent, and the send button is enabled or disabled to follow it.
 */
#include "accountkit/ui/flow/RQASSMSRegViewController.h"

#include "accountkit/service/RQASExtension.h"
#include "accountkit/service/RQASResourceBundle.h"
#include "accountkit/service/RQASUserManager.h"
#include "accountkit/ui/base/RQASHelpers.h"
#include "accountkit/ui/base/RQASLayoutBuilder.h"
#include "accountkit/ui/web/RQASUserProtocolViewController.h"
#include "platform/ui/Application.h"
#include "platform/ui/LayoutResources.h"
#include "platform/ui/NavigationController.h"

namespace qf::accountkit::ui {

// The names passed to add() are the keys the header's outlet accessors look up, so rename both
// sides together.
void RQASSMSRegViewController::registerLayout() {
  uikit::LayoutResources::registerLayout(kLayoutName, [](const std::shared_ptr<uikit::Responder>&) {
    RQASLayoutBuilder b;
    double width = b.width();
    auto tip = b.add("tipLabel", std::make_shared<uikit::Label>(uikit::Rect{15, 90, width - 30, 40}));
    tip->numberOfLines = 0;
    tip->setText(RQAS_kitText("编辑短信“注册”发送至以下号码，即可完成注册"));
    tip->textColor = RQAS_colorWithRGBHex(0x999999);
    b.add("smsChannelLabel", std::make_shared<uikit::Label>(uikit::Rect{15, 140, width - 30, 30}))->textAlignment =
        uikit::TextAlignment::Center;
    b.add("agreeButton", std::make_shared<uikit::Button>(uikit::Rect{15, 190, 20, 20}));
    // At a width of 320 this button is 265 wide and ends at 305, which keeps the same right margin
    // of 15 as the labels.
    b.add("serviceButton", std::make_shared<uikit::Button>(uikit::Rect{40, 190, width - 55, 20}));
    b.add("sendButton", std::make_shared<uikit::Button>(uikit::Rect{15, 230, width - 30, 44}))
        ->setTitle(RQAS_kitText("发送短信"));
    return b.finish();
  });
}

std::shared_ptr<RQASSMSRegViewController> RQASSMSRegViewController::make() {
  return buildFromNib<RQASSMSRegViewController>();
}

void RQASSMSRegViewController::viewDidLoad() {
  RQASBaseViewController::viewDidLoad();
  setTitle(RQAS_kitText("短信注册"));
  // The handlers below are stored in buttons that belong to this screen, so they hold it weakly; a
  // strong pointer would let screen and buttons keep each other alive.
  std::weak_ptr<RQASSMSRegViewController> weak = std::static_pointer_cast<RQASSMSRegViewController>(sharedController());
  if (auto channel = smsChannelLabel())
    channel->setText(RQASUserManager::defaultUserManager().regMessageChannel().value_or(""));
  if (auto agree = agreeButton()) {
    agree->setImage(RQAS_imageNamed("select_yes"), uikit::Selected);
    // Consent starts as given, in step with the send button enabled below. agreeAction() copies
    // one state to the other, so change both starting values together.
    agree->setSelected(true);
    agree->addAction([weak](uikit::Control&) { if (auto s = weak.lock()) s->agreeAction(); }, uikit::TouchUpInside);
  }
  if (auto send = sendButton()) {
    send->setEnabled(true);
    RQAS_applyMainButtonLook(*send);
    send->addAction([weak](uikit::Control&) { if (auto s = weak.lock()) s->sendSMSAction(); }, uikit::TouchUpInside);
  }
  if (auto service = serviceButton()) {
    auto tip = tipLabel();
    uikit::TextAttributes underlined;
    underlined.underline = true;
    // Takes the tip label's colour so that the two texts match; the literal grey serves a layout
    // that has no tip label.
    underlined.color = tip ? tip->textColor : RQAS_colorWithRGBHex(0x999999);
    service->setTitle(RQAS_kitText("服务条款细则及隐私政策"));
    service->setAttributedTitle(uikit::AttributedString(RQAS_kitText("服务条款细则及隐私政策"), underlined),
                                uikit::Normal);
    service->addAction([weak](uikit::Control&) { if (auto s = weak.lock()) s->userProtocolAction(); },
                       uikit::TouchUpInside);
  }
}

void RQASSMSRegViewController::viewWillAppear(bool animated) {
  RQASBaseViewController::viewWillAppear(animated);
  makeNavigationBarTransparent(true);
}

void RQASSMSRegViewController::agreeAction() {
  auto agree = agreeButton();
  if (!agree) return;
  agree->setSelected(!agree->selected());
  if (auto send = sendButton()) send->setEnabled(agree->selected());
}

void RQASSMSRegViewController::sendSMSAction() {
  // Without a known number there is nobody to write to.
  auto channel = RQASUserManager::defaultUserManager().regMessageChannel();
  if (RQAS_isBlankString(channel)) return;
  // The number is read afresh on each tap, not taken from the label, so one that became known
  // after loading is still used.
  uikit::Application::shared().openURL("sms://" + *channel);
}

void RQASSMSRegViewController::userProtocolAction() {
  auto page = RQASUserProtocolViewController::make();
  if (auto nav = navigationController(); page && nav) nav->push(page, true);
}

}  // namespace qf::accountkit::ui
