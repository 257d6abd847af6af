/*
 * Shows a purchase whose amount is already fixed in strNumber and sends it to payment. The layout
 * builder creates the views and fills the page's outlets, and viewDidLoad then puts in the texts
 * and connects the buttons. The tick box decides whether the buy button reacts; a tap on it goes
 * through ZQRCurrentSelectBankCardVC::orderAndPay, the same entry the card page uses.
 * weekPayResult takes the outcome and opens a result page whose buttons lead back to the product
 * page or the root.
 */
#include "features/buy/ZQRCurrentBuySureVC.h"

#include "features/buy/ZQRCurrentSelectBankCardVC.h"
#include "features/buy/ZQRNomoalPayResultsViewController.h"
#include "features/buy/ZQRPayOrderManager.h"
#include "features/buy/ZQRSuccessPayResultViewController.h"
#include "platform/runtime/ClassRegistry.h"
#include "platform/ui/Image.h"
#include "platform/ui/LayoutResources.h"
#include "platform/ui/Screen.h"
#include "shell/services/ZQRStatistic.h"

namespace qf::buy {
namespace {

using uikit::Color;
using uikit::Rect;

const Color kBuyEnabled = Color::rgb(37, 145, 255);
// Shown while the agreements are not ticked, when the button also ignores touches.
const Color kBuyDisabled = Color::rgb(181, 195, 206);

std::shared_ptr<uikit::Label> buySureLabel(Rect frame, double size, Color color) {
  auto label = std::make_shared<uikit::Label>(frame);
  label->font = uikit::Font::system(size);
  label->textColor = color;
  return label;
}

// The page's layout: amount, name and rate, the tick box with the
// agreements beside it, and the buy button.
uikit::LayoutLoad buildBuySureLayout(const std::shared_ptr<uikit::Responder>& owner) {
  const double width = uikit::Screen::width();
  auto content = std::make_shared<uikit::View>(uikit::Screen::bounds());
  auto number = buySureLabel(Rect{16, 84, width - 32, 30}, 24, Color::rgb(51, 51, 51));
  auto name = buySureLabel(Rect{16, 124, width - 32, 20}, 15, Color::rgb(51, 51, 51));
  auto rate = buySureLabel(Rect{16, 150, width - 32, 20}, 15, Color::rgb(102, 102, 102));
  auto agree = std::make_shared<uikit::Button>(Rect{16, 186, 20, 20});
  // The link text starts at x 44 and leaves 43 on the right, which makes the 87 taken off the
  // width. viewDidLoad lays the text out with the same figure, so the two must change together.
  auto agreement = ui::ZQRSImplifyTextLink::initWithFrame(Rect{44, 186, width - 87, 20});
  agreement->font = uikit::Font::system(12);
  auto buy = std::make_shared<ui::ZQRButton>(Rect{16, 270, width - 32, 44});
  buy->setTitle("立即购买");
  for (const auto& view : {std::static_pointer_cast<uikit::View>(number), std::static_pointer_cast<uikit::View>(name),
                           std::static_pointer_cast<uikit::View>(rate), std::static_pointer_cast<uikit::View>(agree),
                           std::static_pointer_cast<uikit::View>(agreement),
                           std::static_pointer_cast<uikit::View>(buy)}) {
    content->addSubview(view);
  }
  uikit::LayoutLoad load;
  load.topLevelObjects.push_back(content);
  load.connect("labelNumber", number);
  load.connect("labenName", name);
  load.connect("labelEring", rate);
  load.connect("btnAgree", agree);
  load.connect("btnBuy", buy);
  // Outlets are filled only for an owner of the page class; another owner still gets the views
  // through the load.
  if (auto page = std::dynamic_pointer_cast<ZQRCurrentBuySureVC>(owner)) {
    page->labelNumber = number;
    page->labenName = name;
    page->labelEring = rate;
    page->btnAgree = agree;
    page->agreementLabel = agreement;
    page->btnBuy = buy;
  }
  return load;
}

// Registers during static initialisation, so the page and its layout can be found by name without
// a call from elsewhere.
[[maybe_unused]] const bool registeredZQRCurrentBuySureVC = [] {
  ZQRCurrentBuySureVC::registerPage();
  return true;
}();

}  // namespace

void ZQRCurrentBuySureVC::registerPage() {
  uikit::LayoutResources::registerLayout(kClassName, buildBuySureLayout);
  platform::ClassRegistry::shared().registerType<ZQRCurrentBuySureVC, uikit::ViewController>(
      kClassName, "ZQRBaseViewController");
}

void ZQRCurrentBuySureVC::viewDidLoad() {
  ZQRBaseViewController::viewDidLoad();
  // Loading runs buildBuySureLayout, which sets the outlets used below; before this line they are
  // null.
  auto load = uikit::LayoutResources::load(kClassName, sharedController());
  if (auto content = load.first()) view()->addSubview(content);
  isSelect = true;
  if (btnBuy) btnBuy->buttonType_blue();
  if (labelNumber) labelNumber->setText(strNumber);
  if (labenName) labenName->setText(model ? model->projectName : "");
  // A rate of "3.5" reads "3.5%起". Without a model only the "%起" part is left.
  if (labelEring) labelEring->setText((model ? model->minLast7AnnualRate : "") + "%起");
  // The page holds the buttons and they hold these actions, so the actions keep only a weak
  // pointer to the page.
  std::weak_ptr<ZQRCurrentBuySureVC> weak = self();
  if (btnAgree) {
    btnAgree->setImage(uikit::Image::named("agreement_focus"));
    btnAgree->addAction(
        [weak](uikit::Control&) {
          if (auto page = weak.lock()) page->btnAgreeClick();
        },
        uikit::TouchUpInside);
  }
  if (btnBuy) {
    btnBuy->addAction(
        [weak](uikit::Control&) {
          if (auto page = weak.lock()) page->btnBuyClick();
        },
        uikit::TouchUpInside);
  }
  if (agreementLabel && model && model->projectContracts) {
    // The text object is kept as a member because coreLabel later looks up the tapped range in it.
    agreementText_ = ZQRAgreementText::make(*model->projectContracts);
    agreementText_.showIn(*agreementLabel, uikit::Screen::width() - 87, kLineSpacing);
    agreementLabel->delegate = std::static_pointer_cast<ui::ZQRSImplifyTextLinkDelegate>(self());
  }
}

// Flips the tick and brings image, colour and touch handling of the buy button into line with it.
// The three must change together, or the button would look ready while ignoring taps.
void ZQRCurrentBuySureVC::btnAgreeClick() {
  isSelect = !isSelect;
  if (btnAgree) btnAgree->setImage(uikit::Image::named(isSelect ? "agreement_focus" : "agreement_normal"));
  if (!btnBuy) return;
  btnBuy->backgroundColor = isSelect ? kBuyEnabled : kBuyDisabled;
  btnBuy->userInteractionEnabled = isSelect;
}

void ZQRCurrentBuySureVC::btnBuyClick() {
  shell::ZQRStatistic::zqr_clickName("ZQRCurrentBuySureVC_buyNow", std::nullopt);
  if (!model) return;
  // The empty string stands where the card page passes its promotion text. The member pointer
  // names the order field of this page class, which is spelt differently from the card page's.
  ZQRCurrentSelectBankCardVC::orderAndPay(self(), *model, strNumber, "", &ZQRCurrentBuySureVC::OrderModel);
}

// Status 0 opens the success page with the reply; any other status opens the general result page
// with the status and a message. Both get the same way back.
void ZQRCurrentBuySureVC::weekPayResult(int64_t status, const nlohmann::json& dic) {
  shell::ZQRStatistic::zqr_exposeName("ZQRWalletPayResultExpose");
  // The manager pops this page once the result shows, so the buttons act on
  // the stack the page was in.
  std::weak_ptr<uikit::NavigationController> weakNav = navigationController();
  // Holds the navigation controller weakly, so an open result page does not keep the stack alive;
  // if the stack is gone, the button does nothing.
  auto back = [weakNav](int64_t) {
    if (auto nav = weakNav.lock()) popToProductPage(*nav);
  };
  if (status == 0) {
    auto success = std::make_shared<ZQRSuccessPayResultViewController>();
    success->showBankDic(dic);
    success->showViewControllerBtnClickBlock(back);
    return;
  }
  // The wallet's message is outside input: anything but text leaves the
  // page's own failure wording alone.
  std::string message;
  if (dic.is_object()) {
    // Find and the type test come before get, which throws when a value is not a string.
    if (auto it = dic.find("error_message"); it != dic.end() && it->is_string()) message = it->get<std::string>();
  }
  auto other = std::make_shared<ZQRNomoalPayResultsViewController>();
  other->showPayResultWith(status, message, kOrderType);
  other->showViewControllerBtnClickBlock(back);
}

void ZQRCurrentBuySureVC::popLastVC() {
  if (auto nav = navigationController()) popToProductPage(*nav);
}

void ZQRCurrentBuySureVC::popToProductPage(uikit::NavigationController& nav) {
  // Pops to the first product page counted from the bottom of the stack. The click is recorded
  // only when such a page is found; otherwise the stack goes back to its root.
  for (const auto& page : nav.viewControllers()) {
    if (page->className() != kProductPageClass) continue;
    nav.popTo(page, true);
    shell::ZQRStatistic::zqr_clickName("ZQRWalletPayResultClick", kProductPageClass);
    // Ends the walk at once, since the pop changes the stack being walked.
    return;
  }
  nav.popToRoot(true);
}

void ZQRCurrentBuySureVC::coreLabel(ui::ZQRSImplifyTextLink&, const std::string&, uikit::TextRange range) {
  // Passes the tapped range along with the text it belongs to; the lookup and the web page are
  // shared with the card page.
  ZQRCurrentSelectBankCardVC::openAgreement(agreementText_, range, sharedController());
}

}  // namespace qf::buy
