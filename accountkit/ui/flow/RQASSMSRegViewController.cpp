#include "accountkit/ui/flow/RQASSMSRegViewController.h"

#include "accountkit/service/RQASExtension.h"
#include "accountkit/service/RQASResourceBundle.h"
#include "accountkit/service/RQASUserManager.h"
#include "accountkit/ui/base/RQASHelpers.h"
#include "accountkit/ui/web/RQASUserProtocolViewController.h"
#include "platform/ui/Application.h"
#include "platform/ui/LayoutResources.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"

namespace qf::accountkit::ui {

void RQASSMSRegViewController::registerLayout() {
  uikit::LayoutResources::registerLayout(kLayoutName, [](const std::shared_ptr<uikit::Responder>&) {
    uikit::LayoutLoad load;
    auto root = std::make_shared<uikit::View>(uikit::Screen::bounds());
    double width = root->bounds().size.width;
    auto add = [&load, &root](const std::string& name, const std::shared_ptr<uikit::View>& view) {
      view->accessibilityIdentifier = name;
      root->addSubview(view);
      load.connect(name, view);
    };
    auto tip = std::make_shared<uikit::Label>(uikit::Rect{15, 90, width - 30, 40});
    tip->numberOfLines = 0;
    tip->setText(RQAS_kitText("编辑短信“注册”发送至以下号码，即可完成注册"));
    tip->textColor = RQAS_colorWithRGBHex(0x999999);
    add("tipLabel", tip);
    auto channel = std::make_shared<uikit::Label>(uikit::Rect{15, 140, width - 30, 30});
    channel->textAlignment = uikit::TextAlignment::Center;
    add("smsChannelLabel", channel);
    add("agreeButton", std::make_shared<uikit::Button>(uikit::Rect{15, 190, 20, 20}));
    auto service = std::make_shared<uikit::Button>(uikit::Rect{40, 190, width - 55, 20});
    add("serviceButton", service);
    auto send = std::make_shared<uikit::Button>(uikit::Rect{15, 230, width - 30, 44});
    send->setTitle(RQAS_kitText("发送短信"));
    add("sendButton", send);
    load.topLevelObjects.push_back(root);
    return load;
  });
}

std::shared_ptr<RQASSMSRegViewController> RQASSMSRegViewController::make() {
  if (!uikit::LayoutResources::hasLayout(kLayoutName)) registerLayout();
  auto screen = std::make_shared<RQASSMSRegViewController>();
  if (!screen->initWithNib()) {
    failedToBuild(screen->className());
    return nullptr;
  }
  return screen;
}

void RQASSMSRegViewController::viewDidLoad() {
  RQASBaseViewController::viewDidLoad();
  setTitle(RQAS_kitText("短信注册"));
  std::weak_ptr<RQASSMSRegViewController> weak = std::static_pointer_cast<RQASSMSRegViewController>(sharedController());
  if (auto channel = smsChannelLabel())
    channel->setText(RQASUserManager::defaultUserManager().regMessageChannel().value_or(""));
  if (auto agree = agreeButton()) {
    agree->setImage(RQAS_imageNamed("select_yes"), uikit::Selected);
    agree->setSelected(true);
    agree->addAction([weak](uikit::Control&) { if (auto s = weak.lock()) s->agreeAction(); }, uikit::TouchUpInside);
  }
  if (auto send = sendButton()) {
    send->setEnabled(true);
    send->setBackgroundImage(RQAS_imageNamed("login_btn_blue"), uikit::Normal);
    send->setBackgroundImage(RQAS_imageNamed("login_btn_gray"), uikit::Disabled);
    send->setTitleColor(RQAS_colorWithRGBHex(0xFFFFFF), uikit::Normal);
    send->setTitleColor(RQAS_colorWithRGBHex(0x8DC6ED), uikit::Disabled);
    send->addAction([weak](uikit::Control&) { if (auto s = weak.lock()) s->sendSMSAction(); }, uikit::TouchUpInside);
  }
  if (auto service = serviceButton()) {
    auto tip = tipLabel();
    uikit::TextAttributes underlined;
    underlined.underline = true;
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
  if (auto nav = navigationController()) {
    auto clear = RQAS_imageWithColor(uikit::Color{0, 0, 0, 0}, {1, 1});
    nav->navigationBar()->shadowImage = clear;
    nav->navigationBar()->setBackgroundImage(clear);
  }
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
  uikit::Application::shared().openURL("sms://" + *channel);
}

void RQASSMSRegViewController::userProtocolAction() {
  auto page = RQASUserProtocolViewController::make();
  if (auto nav = navigationController(); page && nav) nav->push(page, true);
}

}  // namespace qf::accountkit::ui
