// The access gate's side that does not start from a caller's run: set-up,
// login and logout, return to the foreground, termination, the Mine tab and
// the registry of popups and pages.
#include <algorithm>

#include "accountkit/service/RQASUserManager.h"
#include "network/Functions.h"
#include "platform/runtime/NotificationCenter.h"
#include "platform/runtime/RunLoop.h"
#include "platform/runtime/UserDefaults.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/NavigationController.h"
#include "session/SafeHandle.h"
#include "session/SharedInstance.h"
#include "session/ZQRGuestureCache.h"
#include "session/ZQRUserCenterNetWork.h"
#include "session/ZQRUserInfoCenter.h"
#include "shell/pages/UIViewControllerZQRParam.h"
#include "shell/services/ZQRStatistic.h"
#include "ui/InfoBox.h"

namespace qf::session {

namespace {

accountkit::RQASUserManager& accountKit() { return accountkit::RQASUserManager::defaultUserManager(); }

// Registers an object without owning it. Null is ignored and an object already listed is not added
// again; expired entries are dropped on each insertion, which keeps the list from growing with
// closed pages.
template <class T>
void addWeakOnce(std::vector<std::weak_ptr<T>>& list, const std::shared_ptr<T>& object) {
  if (!object) return;
  std::erase_if(list, [](const std::weak_ptr<T>& w) { return w.expired(); });
  for (const auto& w : list)
    if (w.lock() == object) return;
  list.push_back(object);
}

struct TabEvent {
  const char* click;
  const char* target;
};

// Indexed by tab position in shouldSelect, so the order must match the tab bar. A tab beyond the
// table is not logged there.
constexpr TabEvent kTabEvents[] = {{"IdClickTabbarHomePage", "ZQRHomePageViewController"},
                                   {"IdClickTabbarProduct", "ZQRProductViewController"},
                                   {"IdClickTabbarFinder", "ZQRFinderViewController"},
                                   {"IdClickTabbarMine", "ZQRMineViewController"}};
constexpr size_t kMineTab = 3;

}  // namespace

std::shared_ptr<SafeHandle> SafeHandle::share() {
  return SharedInstance<SafeHandle>::get("session.safeHandle", [](SafeHandle& gate) { gate.setUp(); });
}

// Separate from the constructor because shared_from_this and weak_from_this work only once a
// shared_ptr owns the gate.
void SafeHandle::setUp() {
  if (auto tabs = std::dynamic_pointer_cast<uikit::TabBarController>(network::Functions::rootVc()))
    tabs->setDelegate(std::static_pointer_cast<uikit::TabBarController::Delegate>(shared_from_this()));
  accountkit::RQASUserManager::setLogType(14);
  accountkit::RQASUserManager::setToastType(7);
  accountkit::RQASUserManager::registerWithPlatform(std::string("fnoodkhzr_684"), "CN", "zh-cn");
  accountkit::RQASUserManager::setCustomTouchIdInAppSetting(false);
  newAct_ = true;
  gesOpen_ = platform::UserDefaults::standard().boolForKey(kGesOpenKey).value_or(true);

  auto& center = platform::NotificationCenter::defaultCenter();
  // The gate holds the observer tokens while the observers hold the gate weakly, so they do not
  // keep it alive.
  std::weak_ptr<SafeHandle> weak = weak_from_this();
  observers_.push_back(center.addObserver<SafeHandle>(
      weak, accountkit::kRQASDidLoginNotification, nullptr,
      [](SafeHandle& gate, const platform::Notification&) { gate.loginSuccess(); }));
  observers_.push_back(center.addObserver<SafeHandle>(
      weak, accountkit::kRQASDidLogoutNotification, nullptr,
      [](SafeHandle& gate, const platform::Notification&) { gate.logOutSuccess(); }));
  // makeTopRootVc needs this state to tell a keyboard in use from its window merely left on top.
  observers_.push_back(center.addObserver<SafeHandle>(
      weak, uikit::Keyboard::kDidShow, nullptr,
      [](SafeHandle& gate, const platform::Notification&) { gate.keyBoardShowing_ = true; }));
  observers_.push_back(center.addObserver<SafeHandle>(
      weak, uikit::Keyboard::kDidHide, nullptr,
      [](SafeHandle& gate, const platform::Notification&) { gate.keyBoardShowing_ = false; }));
}

void SafeHandle::setGesOpen(bool on) {
  gesOpen_ = on;
  auto& defaults = platform::UserDefaults::standard();
  defaults.setBool(kGesOpenKey, on);
  defaults.synchronize();
}

void SafeHandle::logOutWithStopLogoutShow(bool stop) {
  // Stored before the logout, because logOutSuccess reads it when the account kit announces the
  // logout. It holds for that one logout.
  stopLogoutShow_ = stop;
  accountKit().logout();
}

// Runs for any login the account kit announces, not just one made through the gate's page. The
// reply to postLogin is deliberately ignored.
void SafeHandle::loginSuccess() {
  auto center = ZQRUserInfoCenter::share();
  center->requestData();
  ZQRUserCenterNetWork::postLogin([](bool, std::shared_ptr<model::ZQRNetworkModel>) {});
  shell::ZQRStatistic::zqr_login_uid();
  center->loadEyeClose();
}

void SafeHandle::clearRun() {
  // A run never goes on across a logout: whoever logs in next would carry
  // on the earlier user's action without its checks.
  actionBlock_ = nullptr;
  param_ = nullptr;
  productLevel_.reset();
  riskFlag_.reset();
  awaysRisk_ = false;
  boxKind_ = 0;
  resultDic_ = nullptr;
}

void SafeHandle::logOutSuccess() {
  auto keep = shared_from_this();
  // Left set, it would make lastActionWithKind swallow the end of the next run.
  foregroundIn_ = false;
  // Done before the pages are closed, so a callback set off by their closing finds no closure to
  // call.
  clearRun();
  ZQRGuestureCache::clearErrorCount();
  auto center = ZQRUserInfoCenter::share();
  center->cardsModel.reset();
  // Makes configUserInfoBlock load the model again instead of handing the earlier user's to the
  // next one.
  center->hasData = false;
  auto tabs = std::dynamic_pointer_cast<uikit::TabBarController>(network::Functions::rootVc());
  if (tabs) tabs->setSelectedIndex(0);
  if (ZQRGuestureCache::getPath()) open_ = true;
  dismissAllWeakVc();
  // The gate's own gesture page went with the others, without running its
  // dismissal block: a verify page left marked as showing would never be
  // shown again.
  isGesLock_ = false;
  isSetLocking_ = false;
  // The overlay is a plain view on a window, not a registered page, so dismissAllWeakVc does not
  // remove it.
  makeVisible();
  if (tabs) {
    for (const auto& tab : tabs->viewControllers())
      if (auto nav = std::dynamic_pointer_cast<uikit::NavigationController>(tab)) nav->popToRoot(false);
  }
  keyBoardShowing_ = false;
  // The prompt after a logout asks for login and gesture without the account and risk checks. No
  // closure is left to call at its end.
  mStep_ = 1;
  if (stopLogoutShow_) {
    stopLogoutShow_ = false;
    return;
  }
  // The short delay comes before showHandle, which opens the login page if nobody has logged in by
  // then. The captured pointer keeps the gate alive until that moment.
  platform::RunLoop::main().postAfter(0.25, [keep] { keep->showHandle(); });
}

void SafeHandle::setEnterForeground(bool entering) {
  auto& center = platform::NotificationCenter::defaultCenter();
  if (!entering) {
    center.post(kResignNotification);
    return;
  }
  center.post(kEnterForegroundNotification);
  // Nothing happens after a short absence, without a login, or when no private page is open.
  if (!timeOut() || !accountKit().isUserLogin() || !hasPrivateMark()) return;
  if (ZQRGuestureCache::getPath()) {
    // Set before showHandle, since the lock page reads it when it is built, and so that a
    // successful gesture ends the re-lock without continuing a run.
    foregroundIn_ = true;
    showHandle();
    return;
  }
  // Without a stored path there is nothing to verify, so the user is logged out instead. The page
  // is locked before that, because the logout may release its last other owner; it is dismissed
  // here only if the logout left it presented.
  auto page = weakVc_.lock();
  logOut();
  if (page && page->presentingViewController()) page->dismiss(true);
}

// Starts the absence that timeOut measures: set at 100 s, a return at 219 s is in time and one at
// 220 s is not. A successful gesture clears it.
void SafeHandle::resetDate() { date_ = platform::RunLoop::main().now(); }

// A login without a gesture path does not outlast the app's exit, as the next start would have
// nothing to verify.
void SafeHandle::appExit() {
  if (accountKit().isUserLogin() && !ZQRGuestureCache::getPath()) logOut();
}

// Looks in three places: a gesture being set, the stack of the selected tab, and the registered
// pages. Among the registered ones just navigation controllers count; expired entries fail the
// cast and are passed over.
bool SafeHandle::hasPrivateMark() const {
  if (isSetLocking_) return true;
  if (auto tabs = std::dynamic_pointer_cast<uikit::TabBarController>(network::Functions::rootVc())) {
    if (auto nav = std::dynamic_pointer_cast<uikit::NavigationController>(tabs->selectedViewController())) {
      for (const auto& page : nav->viewControllers())
        if (shell::privateMark(*page)) return true;
    }
  }
  for (const auto& weak : hashPages_) {
    auto nav = std::dynamic_pointer_cast<uikit::NavigationController>(weak.lock());
    if (nav && shell::privateMark(*nav)) return true;
  }
  return false;
}

void SafeHandle::addHashVc(const std::shared_ptr<uikit::ViewController>& page) { addWeakOnce(hashPages_, page); }

void SafeHandle::addHashVc(const std::shared_ptr<uikit::View>& box) { addWeakOnce(hashBoxes_, box); }

void SafeHandle::dismissAllWeakVc() {
  // Works on copies, because closing a page or box may run code that registers another one, and
  // changing a vector while looping over it invalidates the loop.
  auto pages = hashPages_;
  auto boxes = hashBoxes_;
  for (const auto& weak : pages) {
    auto page = weak.lock();
    // A page that is neither presented nor presenting has nothing to dismiss.
    if (page && (page->presentingViewController() || page->presentedViewController())) page->dismiss(false);
  }
  for (const auto& weak : boxes) {
    auto held = weak.lock();
    if (auto box = std::dynamic_pointer_cast<ui::InfoBox>(held)) {
      box->hiden();
    } else if (auto hidable = std::dynamic_pointer_cast<network::LogoutHidable>(held)) {
      hidable->hiden();
    }
  }
}

bool SafeHandle::shouldSelect(uikit::TabBarController& tabs, uikit::ViewController& tab) {
  auto children = tabs.viewControllers();
  auto it = std::find_if(children.begin(), children.end(), [&](const auto& c) { return c.get() == &tab; });
  if (it == children.end()) return true;
  size_t index = static_cast<size_t>(it - children.begin());
  if (index < std::size(kTabEvents))
    shell::ZQRStatistic::zqr_clickName(kTabEvents[index].click, std::string(kTabEvents[index].target));
  // The guarded tab is recognised as the last one, while the closure selects index 3; with four
  // tabs both mean the same.
  if (index + 1 != children.size()) return true;
  std::weak_ptr<uikit::ViewController> weakTabs = tabs.sharedController();
  presentWithStep(1, [weakTabs](int kind, const nlohmann::json&) {
    if (kind != 1) return;
    if (auto owner = std::dynamic_pointer_cast<uikit::TabBarController>(weakTabs.lock())) {
      owner->setSelectedIndex(kMineTab);
      shell::ZQRStatistic::zqr_clickName(kTabEvents[kMineTab].click, std::string(kTabEvents[kMineTab].target));
    }
  });
  // Refuses the tap because the closure selects the tab itself. If login and gesture are already
  // settled, that has happened before this line is reached.
  return false;
}

}  // namespace qf::session
