/*
 * Shows the outcome of a payment or transfer that is still processing or has failed, and offers
 * the ways on from there. showPayResultWith stores the code, message and order type, which
 * viewDidLoad turns into icon, texts and button titles, so it has to run before the view loads.
 * The main button dismisses the page and runs the caller's block, while cancelling dismisses it
 * and posts the pop-to-root notification.
 */
#include "features/buy/ZQRNomoalPayResultsViewController.h"

#include <mutex>

#include "network/Functions.h"
#include "platform/runtime/Bundle.h"
#include "platform/runtime/NotificationCenter.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Image.h"
#include "platform/ui/LayoutResources.h"
#include "platform/ui/Screen.h"
#include "shell/services/ZQRStatistic.h"
#include "shell/startup/ZQRMainViewController.h"
#include "ui/MCAlertView.h"

namespace qf::buy {

namespace {
constexpr int64_t kTransferOrder = 6;
constexpr int64_t kOrderType7 = 7;
constexpr int kConfirmIndex = 1;

// Icon, status and message over the main button; the hotline below.
uikit::LayoutLoad buildNormalResultPage(const std::shared_ptr<uikit::Responder>& owner) {
  const double w = uikit::Screen::width();
  auto root = std::make_shared<uikit::View>(uikit::Screen::bounds());
  root->backgroundColor = uikit::Color::white();
  // Centred by halving the spare width: on a 375-point screen x is (375 - 75) / 2 = 150. The rows
  // below are w - 32 = 343 wide, which leaves 16 on either side.
  auto icon = std::make_shared<uikit::ImageView>(uikit::Rect{(w - 75) / 2, 40, 75, 75});
  auto status = std::make_shared<uikit::Label>(uikit::Rect{16, 130, w - 32, 24});
  status->font = uikit::Font::system(18);
  status->textColor = uikit::Color::rgb(51, 51, 51);
  status->textAlignment = uikit::TextAlignment::Center;
  auto message = std::make_shared<uikit::Label>(uikit::Rect{16, 160, w - 32, 40});
  message->font = uikit::Font::system(13);
  message->textColor = uikit::Color::rgb(153, 153, 153);
  message->textAlignment = uikit::TextAlignment::Center;
  message->numberOfLines = 0;
  message->hidden = true;
  auto main = std::make_shared<ui::ZQRButton>(uikit::Rect{16, 220, w - 32, 44});
  auto hotline = std::make_shared<uikit::Button>(uikit::Rect{16, 280, w - 32, 30});
  hotline->setTitle(platform::Bundle::main().localizedString("hotline_left"));
  hotline->setTitleColor(uikit::Color::rgb(37, 145, 255));
  for (const auto& v : std::initializer_list<std::shared_ptr<uikit::View>>{icon, status, message, main, hotline}) {
    root->addSubview(v);
  }
  // With an owner of another type the views are still built and returned, but the buttons get no
  // actions.
  if (auto page = std::dynamic_pointer_cast<ZQRNomoalPayResultsViewController>(owner)) {
    page->statusIcon = icon;
    page->statusLabel = status;
    page->messageLabel = message;
    page->mainButton = main;
    page->hotlineButton = hotline;
    // The page holds the buttons and the buttons hold these actions, so a strong pointer here
    // would form a cycle and keep the page alive.
    std::weak_ptr<ZQRNomoalPayResultsViewController> weak = page;
    main->addAction(
        [weak](uikit::Control&) {
          if (auto self = weak.lock()) self->showStatuNexBtnClick();
        },
        uikit::TouchUpInside);
    hotline->addAction(
        [weak](uikit::Control&) {
          if (auto self = weak.lock()) self->telePhoneBtnClick();
        },
        uikit::TouchUpInside);
  }
  uikit::LayoutLoad load;
  load.topLevelObjects = {root};
  load.connect("view", root);
  load.connect("statusIcon", icon);
  load.connect("statusLabel", status);
  load.connect("messageLabel", message);
  load.connect("mainButton", main);
  load.connect("hotlineButton", hotline);
  return load;
}

}  // namespace

void ZQRNomoalPayResultsViewController::registerLayout() {
  static std::once_flag once;
  std::call_once(once, [] { uikit::LayoutResources::registerLayout(kLayoutName, buildNormalResultPage); });
}

void ZQRNomoalPayResultsViewController::loadView() {
  registerLayout();
  loadViewFromLayout(kLayoutName);
}

// Once the view is loaded only the title follows a new call; icon, status, message and button
// title stay as viewDidLoad set them. Before that the title waits for viewDidLoad too.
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
  if (!mainButton) return;  // the layout is missing
  mainButton->buttonType_blue();
  auto self = std::static_pointer_cast<ZQRNomoalPayResultsViewController>(sharedController());
  if (!message.empty()) messageLabel->setText(message);
  auto cancel = uikit::BarButtonItem::withTitle("取消");
  std::weak_ptr<ZQRNomoalPayResultsViewController> weak = self;
  cancel->addAction([weak](uikit::BarButtonItem&) {
    if (auto page = weak.lock()) page->canCleBtnClcik();
  });
  navigationItem().setLeftBarButtonItem(cancel);

  // Every code other than kProcessing is shown as a failure. Processing replaces the caller's
  // message with a fixed text; a failure keeps the message set above.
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
    // Of the failed orders only type 7 gets "完成"; a failed transfer, type 6, still reads "重新支付".
    // The title changes nothing in what the button does.
    mainButton->setTitle(ordertype == kOrderType7 ? "完成" : "重新支付");
  }
  statusIcon->setImage(uikit::Image::named(statusIconName));
}

void ZQRNomoalPayResultsViewController::closeAndReturnToRoot() {
  dissMissShowView();
  platform::NotificationCenter::defaultCenter().post(shell::ZQRMainViewController::kPopRootNotification);
}

// An order in processing is left at once, since there is nothing more to cancel here; any other
// result asks first.
void ZQRNomoalPayResultsViewController::canCleBtnClcik() {
  if (resultCode == kProcessing) {
    closeAndReturnToRoot();
    return;
  }
  std::weak_ptr<ZQRNomoalPayResultsViewController> weak =
      std::static_pointer_cast<ZQRNomoalPayResultsViewController>(sharedController());
  // The alert may outlast the page, so the answer is dropped if the page is gone. Only index 1,
  // the "确定" button, leaves; any other answer keeps the page open.
  ui::MCAlertView::initWithMessage("是否取消支付", "取消", {"确定"})->showWithCompletionBlock([weak](int index) {
    auto page = weak.lock();
    if (page && index == kConfirmIndex) page->closeAndReturnToRoot();
  });
}

void ZQRNomoalPayResultsViewController::showStatuNexBtnClick() {
  shell::ZQRStatistic::zqr_clickName("ZQRWalletPayResultAgainPayClick", std::nullopt);
  // Dismissing may release the last outside reference to this page, and btnClick() is read from it
  // afterwards, so this pointer keeps it alive to the end of the method.
  auto keep = sharedController();
  dissMissShowView();
  // Runs after the dismissal, so the block starts with this page already told to go. Without a
  // block the button only closes the page.
  if (btnClick()) btnClick()(0);
}

void ZQRNomoalPayResultsViewController::telePhoneBtnClick() {
  // The number is read back from the button's title, so the localized "hotline_left" text is both
  // what the user sees and what is passed on to the dialler; a change to that text changes both.
  network::Functions::showMobilePad(hotlineButton->currentTitle());
}

}  // namespace qf::buy
