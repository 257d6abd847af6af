/*
 * Shows the outcome of a redemption the server has answered, from two models and a risk flag that
 * must be set before the view loads. viewDidLoad loads the registered layout, whose builder writes
 * the views into the page's fields, and then fills them with the product, amount and times. With
 * the risk flag set, showHotlines runs last and turns the same views into a warning with tappable
 * phone numbers. Both buttons share one handler, which tells them apart by tag.
 */
#include "features/holdings/ZQRRedeemResultVc.h"

#include <mutex>

#include <nlohmann/json.hpp>

#include "features/holdings/ZQRRedeemFailVc.h"
#include "features/holdings/net/ZQRcurrentDepositDetailModel.h"
#include "features/holdings/net/ZQRorderRedeemModel.h"
#include "foundation/NSDateCommon.h"
#include "network/Functions.h"
#include "network/NSStringCommon.h"
#include "platform/runtime/Bundle.h"
#include "platform/runtime/NotificationCenter.h"
#include "platform/ui/Image.h"
#include "platform/ui/LayoutResources.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"
#include "shell/services/ZQRStatistic.h"
#include "shell/startup/ZQRMainViewController.h"

namespace qf::holdings {

using uikit::Color;
using uikit::Rect;

namespace {

const Color kResultBlue = Color::rgb(37, 145, 255);
const Color kResultHotline = Color::rgb(33, 143, 255);
const Color kRisk = Color::rgb(244, 93, 74);
constexpr int64_t kWealthTab = 1;

// The status picture and line at the top, the product and amount, the two
// times, and the two buttons side by side.
uikit::LayoutLoad buildRedeemResultPage(const std::shared_ptr<uikit::Responder>& owner) {
  const double width = uikit::Screen::width();
  auto image = std::make_shared<uikit::ImageView>(Rect{(width - 60) / 2, 30, 60, 60});
  image->setImage(uikit::Image::named("pay_result_success"));
  auto status = std::make_shared<uikit::Label>(Rect{16, 100, width - 32, 24});
  status->setText("赎回申请已受理");
  status->font = uikit::Font::system(18);
  status->textColor = Color::rgb(51, 51, 51);
  status->textAlignment = uikit::TextAlignment::Center;
  auto name = std::make_shared<uikit::Label>(Rect{16, 140, width - 32, 20});
  name->font = uikit::Font::system(15);
  auto money = std::make_shared<uikit::Label>(Rect{16, 166, width - 32, 20});
  money->font = uikit::Font::system(15);
  auto commit = std::make_shared<uikit::Label>(Rect{16, 192, width - 32, 18});
  commit->font = uikit::Font::system(12);
  commit->textColor = Color::rgb(153, 153, 153);
  auto expected = ui::ZQRSImplifyTextLink::initWithFrame(Rect{16, 214, width - 32, 18});
  expected->font = uikit::Font::system(12);
  expected->textColor = Color::rgb(153, 153, 153);
  // Three gaps of 16 are taken from the width before halving. At a width of 375 each button is
  // 163.5 wide, the second starts at 195.5 and ends at 359, which leaves 16 on the right.
  const double buttonWidth = (width - 48) / 2;
  auto look = std::make_shared<uikit::Button>(Rect{16, 260, buttonWidth, 40});
  look->setTitle("查看我的资产");
  auto shop = std::make_shared<uikit::Button>(Rect{32 + buttonWidth, 260, buttonWidth, 40});
  shop->setTitle("继续理财");
  shop->setTitleColor(Color::white());
  uikit::LayoutLoad load;
  load.topLevelObjects = {image, status, name, money, commit, expected, look, shop};
  // The fields are filled here and nowhere else, and viewDidLoad uses them without null checks
  // right after loading. A new view therefore needs both an entry in topLevelObjects, to be put on
  // screen, and an assignment here, to be reachable.
  if (auto page = std::dynamic_pointer_cast<ZQRRedeemResultVc>(owner)) {
    page->stateImageView = image;
    page->redeemSuccessLable = status;
    page->redeemProductName = name;
    page->redeemProductMoney = money;
    page->commitApplicationTime = commit;
    page->preCommitTime = expected;
    page->lookMyAsset = look;
    page->shopMoreWealth = shop;
  }
  return load;
}

// The member pointer chooses which date of the model to format, so one helper serves both time
// labels. A missing model or an unset date gives an empty string.
std::string dateText(const std::shared_ptr<ZQRorderRedeemModel>& model,
                     std::optional<foundation::Date> ZQRorderRedeemModel::*field, std::string_view format) {
  if (!model || !(*model.*field)) return {};
  return foundation::serverDateText(*(*model.*field), format);
}

}  // namespace

// Each page load calls this, and the once flag makes the registration happen a single time per
// process, even with calls from several threads.
void ZQRRedeemResultVc::registerLayout() {
  static std::once_flag once;
  std::call_once(once, [] { uikit::LayoutResources::registerLayout(kLayoutName, buildRedeemResultPage); });
}

void ZQRRedeemResultVc::viewDidLoad() {
  // The back button leaves the whole redemption road, not just this page.
  hidLeftBarButtonItem = true;
  ZQRBaseViewController::viewDidLoad();
  // The flag is true just while the base class loads. It is lowered again before the page installs
  // its own back button, which pops through popToSecondPage.
  hidLeftBarButtonItem = false;
  configBackButtonWithBlock([](uikit::ViewController& page) { popToSecondPage(page); });
  registerLayout();
  // Passing the page as owner is what lets the builder fill the fields, so this has to come before
  // the first use of a label or button below.
  for (const auto& v : uikit::LayoutResources::load(kLayoutName, sharedController()).topLevelObjects) {
    view()->addSubview(v);
  }
  configNavTitle("赎回结果");

  // The amount is a string in fen, formatted for the 元 caption. A missing model or an empty amount
  // is formatted as \"0\" rather than passed on empty.
  const std::string fen = currentDepositDetailModel ? currentDepositDetailModel->inPutRedeemMoney : std::string();
  redeemProductName->setText(currentDepositDetailModel ? currentDepositDetailModel->projectName : "");
  redeemProductMoney->setText("赎回:" + network::moneyFormatPointChange(fen.empty() ? "0" : fen) + "元");
  commitApplicationTime->setText(dateText(orderRedeemModel, &ZQRorderRedeemModel::nowTime, "yyyy-MM-dd HH:mm:ss"));
  // The caption is part of the format, so when the date is missing dateText returns an empty
  // string and the caption disappears with it.
  preCommitTime->setText(dateText(orderRedeemModel, &ZQRorderRedeemModel::effectTime, "预计到账时间:yyyy-MM-dd"));

  lookMyAsset->layer()->cornerRadius = 12;
  lookMyAsset->tag = kLookMyAssetTag;
  lookMyAsset->layer()->borderWidth = 1;
  lookMyAsset->layer()->borderColor = kResultBlue;
  lookMyAsset->setTitleColor(kResultBlue);
  shopMoreWealth->layer()->cornerRadius = 12;
  shopMoreWealth->tag = kShopMoreWealthTag;
  shopMoreWealth->backgroundColor = kResultBlue;
  auto self = std::static_pointer_cast<ZQRRedeemResultVc>(sharedController());
  // The handler's cast to Button holds because it is attached to these two buttons alone. Their
  // tags are set above, before a tap can arrive.
  for (const auto& button : {lookMyAsset, shopMoreWealth}) {
    button->addTarget<ZQRRedeemResultVc>(
        self, [](ZQRRedeemResultVc& page, uikit::Control& c) {
          page.didClicklookMyAsset(static_cast<const uikit::Button&>(c));
        },
        uikit::TouchUpInside);
  }
  // This has to follow the normal filling, because it overwrites the picture, the status line and
  // the expected-time label set earlier.
  if (isSafeRisk) showHotlines();
}

// Reuses the expected-time label as a line of two phone numbers, so under a risk the expected date
// is not shown. The numbers come from the bundle's localized strings, and their ranges are
// computed from the actual lengths.
void ZQRRedeemResultVc::showHotlines() {
  stateImageView->setImage(uikit::Image::named("safeRisk"));
  const auto& bundle = platform::Bundle::main();
  const std::string left = bundle.localizedString("hotline_left");
  const std::string right = bundle.localizedString("hotline_right");
  const std::string prefix = "理财客服热线：";
  uikit::TextAttributes look;
  look.font = preCommitTime->font;
  look.color = kResultHotline;
  uikit::AttributedString text(prefix + left + "  " + right, look);
  // Lengths are taken from attributed strings because std::string counts bytes, and the Chinese
  // prefix has several bytes per character. With a prefix length of 7 and a left number of 10
  // characters, the left range is {7, 10} and the right one starts at 7 + 10 + 2 = 19. The 2
  // stands for the two spaces between the numbers and must change with them.
  const size_t leftAt = uikit::AttributedString(prefix).length();
  const size_t leftLength = uikit::AttributedString(left).length();
  const size_t rightAt = leftAt + leftLength + 2;
  const size_t rightLength = uikit::AttributedString(right).length();
  preCommitTime->textColor = kResultHotline;
  preCommitTime->hightlightColor = kResultHotline;
  // The cast goes through the page's own type first, since the view controller and the delegate
  // interface are unrelated bases and cannot be cast to each other statically.
  preCommitTime->delegate = std::static_pointer_cast<ui::ZQRSImplifyTextLinkDelegate>(
      std::static_pointer_cast<ZQRRedeemResultVc>(sharedController()));
  preCommitTime->setAttributedText(text);
  preCommitTime->matchAttributedString(text, {"{" + std::to_string(leftAt) + ", " + std::to_string(leftLength) + "}",
                                              "{" + std::to_string(rightAt) + ", " + std::to_string(rightLength) + "}"});
  redeemSuccessLable->setText("账户存在安全风险，请致电客服");
  redeemSuccessLable->textColor = kRisk;
}

// The label passes the text of the link, here one of the two hotline numbers, which goes on to the
// dial helper as it is.
void ZQRRedeemResultVc::coreLabel(ui::ZQRSImplifyTextLink&, const std::string& linkStr, uikit::TextRange) {
  network::Functions::showMobilePad(linkStr);
}

// The first button pops back to the account. The second leaves the stack alone and posts the tab
// index and page class name for the main controller's notification. The click is counted after
// either branch.
void ZQRRedeemResultVc::didClicklookMyAsset(const uikit::Button& button) {
  // Holds the page through the pop, which may release the stack's reference while this method is
  // still running.
  auto keep = sharedController();
  if (button.tag == kLookMyAssetTag) {
    popToSecondPage(*this);
  } else if (button.tag == kShopMoreWealthTag) {
    platform::NotificationCenter::defaultCenter().post(
        shell::ZQRMainViewController::kSelectIndexPushNameNotification,
        nlohmann::json{{"selectindex", kWealthTab}, {"className", "ZQRProductViewController"}});
  }
  shell::ZQRStatistic::zqr_clickName("RedeemResultComplateBtnClick", "ZQRMyCurrentDepositVCViewController");
}

}  // namespace qf::holdings
