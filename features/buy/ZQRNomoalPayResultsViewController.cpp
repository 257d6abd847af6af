#include "features/buy/ZQRNomoalPayResultsViewController.h"

#include "network/Functions.h"
#include "platform/runtime/Bundle.h"
#include "platform/runtime/NotificationCenter.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Image.h"
#include "shell/services/ZQRStatistic.h"
#include "shell/startup/ZQRMainViewController.h"
#include "ui/MCAlertView.h"

namespace qf::buy {

namespace {
constexpr int64_t kTransferOrder = 6;
constexpr int64_t kOrderType7 = 7;
constexpr int kConfirmIndex = 1;
}  // namespace

void ZQRNomoalPayResultsViewController::showPayResultWith(int64_t code, const std::string& messge,
                                                          int64_t orderType) {
  resultCode = code;
  message = messge;
  ordertype = orderType;
  if (isViewLoaded()) configNavTitle(pageTitle());
}

std::string ZQRNomoalPayResultsViewController::pageTitle() const {
  return ordertype == kTransferOrder ? "转让结果" : "支付结果";
}

void ZQRNomoalPayResultsViewController::viewDidLoad() {
  ZQRPayResultBaseViewController::viewDidLoad();
  configNavTitle(pageTitle());
  statusIcon = std::make_shared<uikit::ImageView>(uikit::Rect{150, 40, 75, 75});
  statusLabel = std::make_shared<uikit::Label>(uikit::Rect{16, 130, 343, 24});
  messageLabel = std::make_shared<uikit::Label>(uikit::Rect{16, 160, 343, 40});
  mainButton = std::make_shared<uikit::Button>(uikit::Rect{16, 220, 343, 44});
  hotlineButton = std::make_shared<uikit::Button>(uikit::Rect{16, 280, 343, 30});
  hotlineButton->setTitle(platform::Bundle::main().localizedString("hotline_left"));
  for (const auto& v : std::initializer_list<std::shared_ptr<uikit::View>>{statusIcon, statusLabel, messageLabel,
                                                                          mainButton, hotlineButton}) {
    view()->addSubview(v);
  }
  mainButton->backgroundColor = uikit::Color{37 / 255.0, 145 / 255.0, 1, 1};
  mainButton->setTitleColor(uikit::Color{1, 1, 1, 1});
  auto self = std::static_pointer_cast<ZQRNomoalPayResultsViewController>(sharedController());
  mainButton->addTarget<ZQRNomoalPayResultsViewController>(
      self, [](ZQRNomoalPayResultsViewController& page, uikit::Control&) { page.showStatuNexBtnClick(); },
      uikit::TouchUpInside);
  hotlineButton->addTarget<ZQRNomoalPayResultsViewController>(
      self, [](ZQRNomoalPayResultsViewController& page, uikit::Control&) { page.telePhoneBtnClick(); },
      uikit::TouchUpInside);
  if (!message.empty()) messageLabel->setText(message);
  auto cancel = uikit::BarButtonItem::withTitle("取消");
  std::weak_ptr<ZQRNomoalPayResultsViewController> weak = self;
  cancel->addAction([weak](uikit::BarButtonItem&) {
    if (auto page = weak.lock()) page->canCleBtnClcik();
  });
  navigationItem().setLeftBarButtonItem(cancel);

  if (resultCode == kProcessing) {
    statusIconName = "wealth_paying";
    statusLabel->setText("处理中");
    messageLabel->hidden = false;
    messageLabel->setText("您的订单正在处理中，请耐心等待");
    mainButton->setTitle("查看订单");
  } else {
    statusIconName = "wealth_failure";
    statusLabel->setText("支付失败");
    messageLabel->hidden = false;
    mainButton->setTitle(ordertype == kOrderType7 ? "完成" : "重新支付");
  }
  statusIcon->setImage(uikit::Image::named(statusIconName));
}

void ZQRNomoalPayResultsViewController::closeAndReturnToRoot() {
  dissMissShowView();
  platform::NotificationCenter::defaultCenter().post(shell::ZQRMainViewController::kPopRootNotification);
}

void ZQRNomoalPayResultsViewController::canCleBtnClcik() {
  if (resultCode == kProcessing) {
    closeAndReturnToRoot();
    return;
  }
  std::weak_ptr<ZQRNomoalPayResultsViewController> weak =
      std::static_pointer_cast<ZQRNomoalPayResultsViewController>(sharedController());
  ui::MCAlertView::initWithMessage("是否取消支付", "取消", {"确定"})->showWithCompletionBlock([weak](int index) {
    auto page = weak.lock();
    if (page && index == kConfirmIndex) page->closeAndReturnToRoot();
  });
}

void ZQRNomoalPayResultsViewController::showStatuNexBtnClick() {
  shell::ZQRStatistic::zqr_clickName("ZQRWalletPayResultAgainPayClick", std::nullopt);
  auto keep = sharedController();
  dissMissShowView();
  if (btnClick()) btnClick()(0);
}

void ZQRNomoalPayResultsViewController::telePhoneBtnClick() {
  network::Functions::showMobilePad(hotlineButton->currentTitle());
}

}  // namespace qf::buy
