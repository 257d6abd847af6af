/*
 * Builds a page of three stacked parts in one scroll view, a top header, account rows and a
 * two-column entry grid, with a fixed avatar bar over them. viewDidLoad creates the views; an
 * appearance or pull-down runs request, whose successful reply replaces `model` and then refills
 * the header, the rows and the grid's counts from it. The grid hangs below the last row, so
 * configItems moves it along with the rows. Name, avatar and the customer-service address come
 * from the shared user instead, which userReload and logout follow.
 */
#include "features/mine/ZQRMineViewController.h"

#include <algorithm>

#include "accountkit/service/RQASUserManager.h"
#include "accountkit/service/RQUserModel.h"
#include "features/cards/ZQRCardVc.h"
#include "features/holdings/ZQRMoreCurrentDepositProductVC.h"
#include "features/holdings/ZQRMyCurrentDepositVCViewController.h"
#include "features/mine/ZQRFeedbackVC.h"
#include "features/mine/ZQRMemberCenterVc.h"
#include "features/mine/ZQRMineNetWork.h"
#include "features/mine/ZQRSetViewController.h"
#include "network/Functions.h"
#include "network/ZQRNetworkErrorModel.h"
#include "platform/runtime/ClassRegistry.h"
#include "platform/runtime/NotificationCenter.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageLoader.h"
#include "platform/ui/Layer.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/TapGestureRecognizer.h"
#include "session/SafeHandle.h"
#include "session/ZQRSafeVC.h"
#include "session/ZQRUserInfoCenter.h"
#include "session/ZQRUserInfoModel.h"
#include "shell/routing/ZQBusMediator.h"
#include "shell/routing/ZQBusNavigator.h"
#include "shell/services/NSObjectZQR_Statistic.h"
#include "shell/services/ZQRConstant.h"
#include "shell/services/ZQRStatistic.h"
#include "ui/ZQRPlRefreshNormalHeader.h"
#include "web/ZQRWebViewController.h"
#include "web/ZQRWebViewUtils.h"
#include "web/chat/ZQRChatConsultingVC.h"

namespace qf::mine {
namespace {

using uikit::Color;
using uikit::Rect;

// Registration is a side effect of initialising this constant at program start, which lets code
// create the page by class name; the value itself is not read.
[[maybe_unused]] const bool registeredZQRMineViewController =
    platform::ClassRegistry::shared().registerType<ZQRMineViewController, uikit::ViewController>(
        ZQRMineViewController::kClassName, "ZQRMineScrollVc");

const Color kMineBlue = Color::rgb(17, 123, 206);
const Color kMineLine = Color::rgb(226, 226, 226);

// One grid cell. `action` is what a tap passes to cardItemClick, so it stays the same when the
// cell's position changes.
struct Entry {
  const char* title;
  const char* icon;
  int64_t action;
};
// The order here is the order on screen, left to right and then down. The fourth cell is blank and
// fills the second row, so that 会员中心 starts a new one. kServiceEntry is an index into this table
// and must follow any reordering.
constexpr Entry kEntries[] = {
    {"我的银行卡", "my_backcard", 0},    {"优惠券", "my_coupon", 1},      {"订单记录", "my_bill", 2},
    {"", "", ZQRMineViewController::kNoAction}, {"会员中心", "my_member", 4}, {"风险测评", "my_riskevaluation", 5},
    {"帮助中心", "my_hlep", 6},          {"意见反馈", "my_icon_feedback", 8}, {"客服中心", "my_icon_kefu", 9},
    {"设置", "my_setting", 7},
};
constexpr size_t kServiceEntry = 8;

// The numbers match those rowTap switches on. A type not listed, or the 0 used for an absent one,
// gives an empty icon name.
std::string iconForAccountType(int64_t type) {
  switch (type) {
    case 4:
      return "my_current";
    case 1:
      return "my_reguar";
    case 2:
      return "my_bbin";
    default:
      return "";
  }
}

std::string h5Page(const char* path) { return shell::ZQRConstant::share()->h5_server_base_URL() + path; }

}  // namespace

ZQRMineViewController::~ZQRMineViewController() = default;

void ZQRMineViewController::viewDidLoad() {
  ZQRMineScrollVc::viewDidLoad();
  setNavHiden(true);
  scroll->backgroundColor = Color::clear();
  const double w = uikit::Screen::width();
  // The page owns the views that hold these handlers; a strong pointer in them would form a cycle
  // and keep the page alive.
  std::weak_ptr<ZQRMineViewController> weak = self();

  navVision = std::make_shared<uikit::View>(Rect{0, 0, w, 64});
  navVision->alpha = 0;
  navVision->userInteractionEnabled = true;
  navVision->backgroundColor = kMineBlue;
  view()->addSubview(navVision);
  // A sibling added after navVision, not its child: it lies above the blue bar and stays visible
  // while that has alpha 0. Its bottom edge meets the bar's, 20 + 44 = 64.
  avatarBar = std::make_shared<uikit::View>(Rect{0, 20, 100, 44});
  avatarBar->backgroundColor = Color::clear();
  auto tap = std::make_shared<uikit::TapGestureRecognizer>();
  tap->addAction([weak](uikit::GestureRecognizer&) {
    if (auto page = weak.lock()) page->gotoMineSafe();
  });
  avatarBar->addGestureRecognizer(tap);
  view()->addSubview(avatarBar);
  avantor = std::make_shared<uikit::ImageView>(Rect{16, 8.5, 26, 26});
  avantor->layer()->cornerRadius = 13;
  avantor->setClipsToBounds(true);
  avantor->contentMode = uikit::ContentMode::ScaleAspectFill;
  network::Functions::configIcon(avantor);
  avatarBar->addSubview(avantor);
  nameLabel = std::make_shared<uikit::Label>(Rect{47, 0, 200, 44});
  nameLabel->textColor = Color::white();
  nameLabel->font = uikit::Font::system(16);
  nameLabel->textAlignment = uikit::TextAlignment::Left;
  avatarBar->addSubview(nameLabel);

  // Reaches from y = -300 to 50, so a pull-down uncovers blue above the content.
  auto backdrop = std::make_shared<uikit::View>(Rect{0, -300, w, 350});
  backdrop->backgroundColor = kMineBlue;

  auto center = session::ZQRUserInfoCenter::share();
  // Remembers the address the grid is about to be built with; userReload compares against it to
  // see whether the grid is out of date.
  markCustomUrl = center->userModel ? center->userModel->customUrl : std::nullopt;
  top = MineTopView::initWithFrame({0, 0, w, kHeaderHeight});
  top->setModel(model.get());
  scroll->addSubview(top);
  model = std::make_shared<ZQRMineModel>();
  setPrivateMark(true);

  cardsBg = std::make_shared<uikit::View>(Rect{0, kHeaderHeight, w, 340});
  cardsBg->backgroundColor = Color::clear();
  scroll->addSubview(cardsBg);
  configCardItems();

  header_ = ui::ZQRPlRefreshNormalHeader::headerWithRefreshingBlock([weak] {
    auto page = weak.lock();
    if (!page) return;
    shell::ZQRStatistic::zqr_exposeName(shell::zqr_widget_name(page));
    page->request();
  });
  // Under all the content, as the header and the blue it uncovers sit.
  scroll->insertSubview(header_, 0);
  scroll->insertSubviewBelow(backdrop, header_);
  header_->handleWhite();

  auto& notifications = platform::NotificationCenter::defaultCenter();
  mineObservers_.push_back(notifications.addObserver(
      weak, accountkit::kRQASDidLogoutNotification, nullptr,
      [](ZQRMineViewController& page, const platform::Notification&) { page.logout(); }));
  mineObservers_.push_back(notifications.addObserver(
      weak, kPushMyFinancialNotification, nullptr,
      [](ZQRMineViewController& page, const platform::Notification&) { page.pushPushMyFinancial(); }));
  center->addReloadTarget(std::static_pointer_cast<shell::UserReloadTarget>(self()));
}

void ZQRMineViewController::viewWillAppear(bool animated) {
  ZQRMineScrollVc::viewWillAppear(animated);
  if (session::SafeHandle::share()->loginSuccessMark()) {
    if (auto nav = navigationController()) nav->setNavigationBarHidden(true, false);
  }
  top->reloadClose(session::ZQRUserInfoCenter::share()->eyeClose);
  request();
}

// Without a login nothing is fetched. The reply may arrive after the page has gone, so the page is
// held weakly and the reply is then dropped.
void ZQRMineViewController::request() {
  auto center = session::ZQRUserInfoCenter::share();
  if (!center->isUserLogin()) return;
  std::weak_ptr<ZQRMineViewController> weak = self();
  ZQRMineNetWork::fetchMineSelfWithComplete([weak](bool success, std::shared_ptr<model::ZQRNetworkModel> object) {
    auto page = weak.lock();
    if (!page) return;
    if (success) {
      auto reply = std::dynamic_pointer_cast<ZQRMineModel>(object);
      // A record of another type, or none, becomes an empty model, so `model` is not null in the
      // steps below. setModel comes first because configItems and loadNumbers read the page's
      // `model`.
      page->setModel(reply ? reply : std::make_shared<ZQRMineModel>());
      page->top->setModel(page->model.get());
      page->configItems();
      page->loadNumbers();
    } else {
      // A failure hands the header an empty model but leaves the rows and the grid's counts as
      // they were.
      page->setModel(std::make_shared<ZQRMineModel>());
      page->top->setModel(page->model.get());
      network::Functions::errorHandle(std::dynamic_pointer_cast<network::ZQRNetworkErrorModel>(object));
    }
    if (page->header_) page->header_->endRefreshing();
  });
  center->requestData();
}

// Takes the new model, which may be null, and refreshes the avatar and name. The header is not
// touched, so callers pass it the model themselves.
void ZQRMineViewController::setModel(std::shared_ptr<ZQRMineModel> mineModel) {
  model = std::move(mineModel);
  auto center = session::ZQRUserInfoCenter::share();
  auto user = center->userModel ? center->userModel->user() : nullptr;
  if (user && user->avatar200 && !user->avatar200->empty()) {
    uikit::ImageLoader::shared().loadImage(avantor, *user->avatar200, avantor->image(), nullptr);
  }
  nameLabel->setText(model ? model->realUserName() : "");
}

std::vector<std::shared_ptr<MineItem>> ZQRMineViewController::rows() const { return subRows_; }

// Fits the rows to the model's sub-accounts, reusing them by position. With two rows made and
// three accounts, the third pass adds a row; with three rows and one account, the last two are
// removed. A reply without an account block counts as no accounts.
void ZQRMineViewController::configItems() {
  std::vector<SubAccount> subs;
  if (model && model->accountInfoModel && model->accountInfoModel->subAccount) subs = *model->accountInfoModel->subAccount;
  std::weak_ptr<ZQRMineViewController> weak = self();
  for (size_t i = 0; i < subs.size(); ++i) {
    if (i == subRows_.size()) {
      auto made = MineItem::initWithOriginOff(kHeaderHeight, [weak](const SubAccount& sub) {
        if (auto page = weak.lock()) page->rowTap(sub);
      });
      scroll->addSubview(made);
      made->tag = kRowTagBase + static_cast<int64_t>(i);
      subRows_.push_back(std::move(made));
    }
    const auto& item = subRows_[i];
    SubAccount& sub = subs[i];
    // These are set on the local copy, so the model keeps the values as received.
    sub.picFile = iconForAccountType(sub.accountType.value_or(0));
    sub.markIndex = static_cast<int64_t>(i);
    sub.hasLine = i + 1 < subs.size();
    item->setSub(sub);
    if (i + 1 == subs.size()) {
      Rect frame = cardsBg->frame();
      frame.origin.y = item->frame().maxY();
      cardsBg->setFrame(frame);
    }
  }
  // Rows past the reply's go.
  while (subRows_.size() > subs.size()) {
    subRows_.back()->removeFromSuperview();
    subRows_.pop_back();
  }
  if (subs.empty()) {
    // No rows: the grid goes back under the header.
    Rect frame = cardsBg->frame();
    frame.origin.y = kHeaderHeight;
    cardsBg->setFrame(frame);
  }
  // Read only now, since the grid may have moved in either branch above.
  off = cardsBg->frame().maxY();
  handleContentSizeWithOff(49);
}

// A white row background with a half-point divider in the middle, 15 short of each edge: a row of
// 70 gets a divider of 40. configCardItems lays the two cells over it.
std::shared_ptr<uikit::View> ZQRMineViewController::visionViewWithOff(double y, double height) const {
  const double w = uikit::Screen::width();
  auto row = std::make_shared<uikit::View>(Rect{0, y, w, height});
  row->backgroundColor = Color::white();
  auto divider = std::make_shared<uikit::View>(Rect{w / 2 - 0.25, 15, 0.5, height - 30});
  divider->backgroundColor = kMineLine;
  row->addSubview(divider);
  return row;
}

bool ZQRMineViewController::noCustomUrlBool() const {
  auto user = session::ZQRUserInfoCenter::share()->userModel;
  return !user || !user->customUrl || user->customUrl->empty();
}

// Builds the cells anew, so the counts set by loadNumbers are lost and it must run again
// afterwards. Only the grid's height changes; its origin stays below the rows.
void ZQRMineViewController::configCardItems() {
  cardsBg->removeAllSubviews();
  std::vector<Entry> entries(std::begin(kEntries), std::end(kEntries));
  // Nine cells then remain: 设置 moves up to the ninth place and keeps its action 7.
  if (noCustomUrlBool()) entries.erase(entries.begin() + kServiceEntry);
  const double w = uikit::Screen::width();
  // The half point left out is the gap between the columns: at width 375 a cell is 187.25 wide,
  // the divider fills 187.25 to 187.75 and the right cell starts there.
  const double cellWidth = (w - 0.5) / 2;
  std::weak_ptr<ZQRMineViewController> weak = self();
  Rect previous{};
  for (size_t p = 0; p < entries.size(); ++p) {
    Rect frame{0, 0, cellWidth, p < 2 ? 70.0 : 60.0};
    if (p == 0) {
      frame.origin.y = 10;
      cardsBg->addSubview(visionViewWithOff(frame.y(), frame.height()));
    } else if (p % 2 == 1) {
      frame.origin = {previous.maxX() + 0.5, previous.y()};
    } else {
      // The third row opens a new group, with a gap of 10 and no line. The rows start at 10, 80.5,
      // 150.5, 211 and 271.5; the last ends at 331.5, so the grid is 332 high with nine cells as
      // with ten.
      if (p == 4) {
        frame.origin.y = previous.maxY() + 10;
      } else {
        frame.origin.y = previous.maxY() + 0.5;
        auto separator = std::make_shared<uikit::View>(Rect{0, frame.y() - 0.5, w, 0.5});
        separator->backgroundColor = kMineLine;
        cardsBg->addSubview(separator);
      }
      cardsBg->addSubview(visionViewWithOff(frame.y(), frame.height()));
    }
    auto item = CardItem::initWithFrame(frame);
    // The tag follows the position, while the index carries the action and survives a shift.
    item->tag = kCardTagBase + static_cast<int64_t>(p);
    item->index = entries[p].action;
    item->configTitle(entries[p].title, entries[p].icon);
    item->tapBlock = [weak](int64_t action) {
      if (auto page = weak.lock()) page->cardItemClick(action);
    };
    cardsBg->addSubview(item);
    previous = frame;
  }
  Rect bg = cardsBg->frame();
  bg.size.height = previous.maxY() + 0.5;
  cardsBg->setFrame(bg);
  off = cardsBg->frame().maxY();
}

// A missing count shows as "0张". The first two tags are fixed, since the cell that may be dropped
// comes later in the grid.
void ZQRMineViewController::loadNumbers() {
  const int64_t cards = model && model->cardNumbers ? *model->cardNumbers : 0;
  const int64_t coupons = model && model->couponNumbers ? *model->couponNumbers : 0;
  if (auto item = std::dynamic_pointer_cast<CardItem>(cardsBg->viewWithTag(kCardTagBase))) {
    item->configInfo(std::to_string(cards) + "张");
  }
  if (auto item = std::dynamic_pointer_cast<CardItem>(cardsBg->viewWithTag(kCardTagBase + 1))) {
    item->configInfo(std::to_string(coupons) + "张");
  }
}

void ZQRMineViewController::pushHidingTabs(const std::shared_ptr<uikit::ViewController>& page) {
  hidesTabPushVc(page);
}

// A web address sent with the account wins over its type; without one, only types 1 and 4 open a
// page.
void ZQRMineViewController::rowTap(const SubAccount& sub) {
  if (!sub.httpUrl.empty()) {
    auto page = std::make_shared<web::ZQRWebViewController>();
    page->postWebViewWithUrl(sub.httpUrl, sub.accountName);
    pushHidingTabs(page);
    return;
  }
  switch (sub.accountType.value_or(0)) {
    case 1: {
      auto page = platform::ClassRegistry::shared().create<uikit::ViewController>("ZQRRegularViewController");
      if (!page) return;
      shell::ZQRStatistic::zqr_clickName("IdMineDinQiClick", shell::zqr_widget_name(page));
      pushHidingTabs(page);
      return;
    }
    case 4: {
      // Only an explicit 1 opens the page for several products; an absent or other value opens the
      // single one.
      if (sub.multipleCurrentProduct && *sub.multipleCurrentProduct == 1) {
        pushHidingTabs(std::make_shared<holdings::ZQRMoreCurrentDepositProductVC>());
      } else {
        auto page = std::make_shared<holdings::ZQRMyCurrentDepositVCViewController>();
        page->disPlayCodeIsNull = sub.displayCode.empty();
        if (!sub.displayCode.empty()) page->setDisplayCode(sub.displayCode);
        pushHidingTabs(page);
      }
      shell::ZQRStatistic::zqr_clickName("IdMineHuoQiClick", std::nullopt);
      return;
    }
    default:
      return;
  }
}

// Takes an Entry's `action`. No cell uses 3, and the blank cell's -1 falls to the default and does
// nothing.
void ZQRMineViewController::cardItemClick(int64_t action) {
  switch (action) {
    case 0: {
      auto page = std::make_shared<cards::ZQRCardVc>();
      shell::ZQRStatistic::zqr_clickName("IdMineBankCardClick", shell::zqr_widget_name(page));
      pushHidingTabs(page);
      return;
    }
    case 1:
      shell::ZQRStatistic::zqr_clickName("IdMineYouhuiClick", std::string("ZQRCouponViewController"));
      shell::ZQBusMediator::shared().routeURL("qorfinity://Promotion/Coupon",
                                               shell::RouteRule{{shell::kZQRouteHiddenKey, 1}});
      return;
    case 2:
      pushHidingTabs(web::ZQRWebViewUtils().createWebViewWithUrl(h5Page("/mquplatform/myorder/orderlist.html"), "订单记录"));
      return;
    case 4: {
      auto page = std::make_shared<ZQRMemberCenterVc>();
      shell::ZQRStatistic::zqr_clickName("IdMineHuiyuanClick", shell::zqr_widget_name(page));
      pushHidingTabs(page);
      return;
    }
    case 5:
      session::SafeHandle::share()->setAwaysRisk(true);
      // The tab changes only if the flow reports kind 1 and the root is a tab bar controller.
      session::SafeHandle::presentWithStep(0, [](int kind, const nlohmann::json&) {
        if (kind != 1) return;
        if (auto tabs = std::dynamic_pointer_cast<uikit::TabBarController>(network::Functions::rootVc())) {
          tabs->setSelectedIndex(1);
        }
      });
      return;
    case 6: {
      shell::ZQRStatistic::zqr_clickName("IdMineHelpCenterClick", std::string("HelpCenterPageDisplay"));
      shell::ZQRStatistic::zqr_exposeName("HelpCenterPageDisplay");
      auto page = web::ZQRWebViewUtils().createWebViewWithUrl(h5Page("/mquplatform/usercenter/help-center.html"),
                                                              "帮助中心");
      if (auto webPage = std::dynamic_pointer_cast<web::ZQRWebViewController>(page)) {
        webPage->setIsAddRightBtn(true);
        webPage->setIsInviteFriendsAction(false);
      }
      pushHidingTabs(page);
      return;
    }
    case 7:
      pushHidingTabs(std::make_shared<ZQRSetViewController>());
      return;
    case 8: {
      shell::ZQRStatistic::zqr_clickName("IdMineFeedBackClick", std::string("ZQRFeedbackVC"));
      auto page = platform::ClassRegistry::shared().create<uikit::ViewController>(ZQRFeedbackVC::kClassName);
      if (page) present(page, true);
      return;
    }
    case 9: {
      shell::ZQRStatistic::zqr_clickName("IdMineKefuClick", std::nullopt);
      auto page = std::make_shared<web::chat::ZQRChatConsultingVC>();
      // The grid may have been built for an earlier user, so the address is read again from the
      // current one.
      auto user = session::ZQRUserInfoCenter::share()->userModel;
      page->setBaseUrl(user ? user->customUrl : std::nullopt);
      pushHidingTabs(page);
      return;
    }
    default:
      return;
  }
}

// The grid is rebuilt only when the address differs from the remembered one: none to "a" rebuilds,
// "a" to "a" does not. configCardItems reads the shared user, not this argument, so the center
// must already hold the same data.
void ZQRMineViewController::userReload(const std::shared_ptr<session::ZQRUserInfoModel>& userModel) {
  if (!userModel) return;
  const std::string name = userModel->realUserName();
  // An empty name leaves the label alone, so a phone number put there by setModel stays.
  if (!name.empty()) nameLabel->setText(name);
  if (!markCustomUrl && !userModel->customUrl) return;
  if (markCustomUrl == userModel->customUrl) return;
  configCardItems();
  loadNumbers();
  markCustomUrl = userModel->customUrl;
}

// The shared user is replaced first, because setModel takes the name and avatar from it; the other
// way round the old name would stay in the label.
void ZQRMineViewController::logout() {
  session::ZQRUserInfoCenter::share()->userModel = std::make_shared<session::ZQRUserInfoModel>();
  setModel(std::make_shared<ZQRMineModel>());
  top->setModel(model.get());
}

void ZQRMineViewController::gotoMineSafe() {
  auto page = std::make_shared<session::ZQRSafeVC>();
  shell::ZQRStatistic::zqr_clickName("IdMineHeadClick", shell::zqr_widget_name(page));
  pushHidingTabs(page);
}

void ZQRMineViewController::pushPushMyFinancial() {
  pushHidingTabs(platform::ClassRegistry::shared().create<uikit::ViewController>("ZQRRegularViewController"));
}

// The header fades out over the first 79 points: at 39.5 its alpha is 0.5. From 79 to below 90
// both the header and the blue bar are hidden, and from 90 the bar shows in full.
void ZQRMineViewController::scrollViewDidScroll(uikit::ScrollView& scrollView) {
  const double y = scrollView.contentOffset().y;
  if (y > 0 && y < 79) {
    top->setAlpha((79 - y) / 79);
    return;
  }
  if (y <= 0) {
    top->setAlpha(1);
    navVision->alpha = 0;
    return;
  }
  top->setAlpha(0);
  navVision->alpha = 1;
  if (y < 90) navVision->alpha = 0;
}

}  // namespace qf::mine
