/*
 * Shows the account security page as a header and five stacked rows whose state follows the shared
 * user model. viewDidLoad builds the rows once, with tags that match the Row enum; reloadShows
 * later finds them by tag and updates them in place. The page registers with the user info center,
 * so each successful load comes back through userReload, which also ends a pull to refresh. Taps
 * arrive in itemClick by the same tags and either push a page or start the access gate.
 */
#include "session/ZQRSafeVC.h"

#include "features/mine/base/ItemView.h"
#include "network/Functions.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/Switch.h"
#include "platform/ui/TabBarController.h"
#include "session/CheckObject.h"
#include "session/SafeHandle.h"
#include "session/SafeHead.h"
#include "session/ZQRPassVc.h"
#include "session/ZQRSetGuestureVc.h"
#include "session/ZQRUserInfoCenter.h"
#include "shell/services/ZQRStatistic.h"
#include "ui/ZQRPlRefreshNormalHeader.h"
#include "ui/categories/UIViewCorner.h"

namespace qf::session {

void ZQRSafeVC::viewDidLoad() {
  ZQRMineScrollVc::viewDidLoad();
  configNavTitle("账户安全");
  top = SafeHead::initWithBlock([] {});
  scroll->addSubview(top);
  // A running offset: the rows start 10 below the header, and each row then begins where the
  // previous one ends.
  off = top->frame().maxY() + 10;
  std::weak_ptr<ZQRSafeVC> weak = self();
  const char* titles[] = {"绑定手机", "实名认证", "手势密码", "手势密码开关", "修改密码"};
  for (int i = 0; i < 5; ++i) {
    auto row = mine::ItemView::initWithOff(off, i + 1, titles[i], i > 1, [weak](int64_t tag) {
      if (auto page = weak.lock()) page->itemClick(tag);
    });
    if (i == 0) uikit::addTop(*row);
    if (i == 4) uikit::addBotom(*row);
    // The switch row acts through its own block, which writes straight to SafeHandle; itemClick
    // has no branch for its tag.
    if (i + 1 == kGestureSwitch) {
      row->setHasArrow(false);
      row->configSwitch(SafeHandle::share()->gesOpen());
      row->setSwithBlock([](bool on) { SafeHandle::share()->setGesOpen(on); });
    }
    row->setRightYellow(true);
    if (i < 4) row->setAddLine(true);
    scroll->addSubview(row);
    off = row->frame().maxY();
  }
  reloadShows();
  configFooterWithNavHiden(false);
  handleContentSizeWithOff(0);
  // Registered after the rows exist, since userReload updates them through item(). If user data is
  // already loaded, the center also posts a userReload for this page.
  ZQRUserInfoCenter::share()->addReloadTarget(std::static_pointer_cast<shell::UserReloadTarget>(self()));
  refreshHeader = ui::ZQRPlRefreshNormalHeader::headerWithRefreshingBlock([weak] {
    // Only the error block is given: on success the center's fan-out calls userReload, which ends
    // the refreshing there.
    ZQRUserInfoCenter::share()->requestDataWithBlock(nullptr, [weak](const auto&) {
      if (auto page = weak.lock(); page && page->refreshHeader) page->refreshHeader->endRefreshing();
    });
  });
  scroll->addSubview(refreshHeader);
}

std::shared_ptr<mine::ItemView> ZQRSafeVC::item(int64_t tag) const {
  if (!scroll) return nullptr;
  // The header and the refresh header are subviews of the same scroll view, so the cast filters
  // out whatever is not a row before tags are compared.
  for (const auto& view : scroll->subviews())
    if (auto row = std::dynamic_pointer_cast<mine::ItemView>(view); row && row->tag == tag) return row;
  return nullptr;
}

void ZQRSafeVC::userReload(const std::shared_ptr<ZQRUserInfoModel>&) {
  if (refreshHeader) refreshHeader->endRefreshing();
  reloadShows();
}

void ZQRSafeVC::reloadShows() {
  // Needs a user model in the center, as it is dereferenced at once.
  const auto& model = *ZQRUserInfoCenter::share()->userModel;
  const bool hasPassword = model.hasTradePassword();
  if (auto phone = item(kPhone)) {
    phone->configRightTitle(model.phoneNumber());
    phone->setRightYellow(true);
  }
  // Completion is judged by the trade password alone; once it is set, the row loses its arrow and
  // stops reacting to taps.
  if (auto setUp = item(kSetUp)) {
    setUp->configRightTitle(hasPassword ? "已完成" : "未完成");
    setUp->setRightYellow(hasPassword);
    setUp->setHasArrow(!hasPassword);
    setUp->setActionStop(hasPassword);
  }
  if (auto gesture = item(kGesture)) {
    gesture->configRightTitle("已设置");
    gesture->setRightYellow(true);
  }
  if (auto gestureSwitch = item(kGestureSwitch)) {
    // Without the password row the switch row is the last one shown.
    gestureSwitch->setAddLine(hasPassword);
    // This runs on every reload, so the bottom line is looked up by its tag first; otherwise
    // repeated reloads without a password would stack several lines.
    if (hasPassword) {
      uikit::removeBotom(*gestureSwitch);
    } else if (!gestureSwitch->viewWithTag(uikit::kBottomLineTag)) {
      uikit::addBotom(*gestureSwitch);
    }
  }
  if (auto change = item(kChangePassword)) {
    change->hidden = !hasPassword;
    change->setRightYellow(true);
  }
}

void ZQRSafeVC::itemClick(int64_t tag) {
  auto gate = SafeHandle::share();
  if (tag == kSetUp) {
    shell::ZQRStatistic::zqr_clickName("IdSafeRealNameClick", std::string("IdRealNameVc"));
    gate->setBoxKind(4);
    std::weak_ptr<ZQRSafeVC> weak = self();
    SafeHandle::presentWithStep(0, [weak](int, const nlohmann::json&) {
      // Leaving the flow without riskSuccess changes nothing here. Otherwise the tab switches even
      // if this page is already gone, while the pop to root needs the page's navigation
      // controller.
      if (!SafeHandle::share()->riskSuccess()) return;
      if (auto tabs = std::dynamic_pointer_cast<uikit::TabBarController>(network::Functions::rootVc()))
        tabs->setSelectedIndex(1);
      auto page = weak.lock();
      if (auto nav = page ? page->navigationController() : nullptr) nav->popToRoot(false);
    });
  } else if (tag == kGesture) {
    shell::ZQRStatistic::zqr_clickName("IdSafeGesClick", std::string("IdGesSetVc"));
    if (auto nav = navigationController()) nav->push(std::make_shared<ZQRSetGuestureVc>(), true);
  } else if (tag == kChangePassword) {
    shell::ZQRStatistic::zqr_clickName("IdSafePassClick", std::string("IdPassSetVc"));
    // Checked again at tap time: with a trade password the change page opens, without one the gate
    // starts instead.
    if (ZQRUserInfoCenter::share()->userModel->hasTradePassword()) {
      auto page = std::make_shared<ZQRPassVc>();
      page->kind = 0;
      page->check->markVc = sharedController();
      page->check->actionBlock = [](const std::shared_ptr<uikit::ViewController>&) {};
      if (auto nav = navigationController()) nav->push(page, true);
    } else {
      gate->setBoxKind(3);
      SafeHandle::presentWithStep(0, [](int, const nlohmann::json&) {});
    }
  }
}

void ZQRSafeVC::backAction() {
  if (auto nav = navigationController()) nav->pop(true);
}

}  // namespace qf::session
