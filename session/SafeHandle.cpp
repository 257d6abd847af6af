/*
 * Carries one access run from its start to its closure. presentWithStep stores the closure and
 * inputs on the shared gate, and showHandle then looks for the first thing missing: login, a
 * gesture path, an unlock, the account set-up, the risk checks. Each page or box it opens reports
 * back through a callback that resumes the chain, and lastActionWithKind ends it and hands over
 * the outcome. All of this state sits in one object, so there is one run at a time, and its level,
 * flag and box kind must be set before it starts.
 */
#include "session/SafeHandle.h"

#include "accountkit/service/RQASUserManager.h"
#include "network/Functions.h"
#include "platform/runtime/RunLoop.h"
#include "platform/ui/Application.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Window.h"
#include "session/GatePages.h"
#include "session/LoginPage.h"
#include "session/ZQRGuestureCache.h"
#include "session/ZQRUserCheckBox.h"
#include "session/ZQRUserInfoCenter.h"
#include "shell/pages/ZQRNav.h"
#include "shell/services/ZLogger.h"
#include "shell/services/ZQRStatistic.h"

namespace qf::session {

namespace {

bool loggedIn() { return accountkit::RQASUserManager::defaultUserManager().isUserLogin(); }

std::shared_ptr<uikit::ViewController> rootTabs() { return network::Functions::rootVc(); }

// A page the gate needs that no part of the app registered: the run stops
// there, and the log says why.
void reportMissingPage(const char* className) {
  shell::ZLogger::share().log(2, std::string("The access gate cannot open ") + className + ": no such page is registered");
}

// Takes JSON numbers alone: 3 and 3.7 both give 3, while null, true or the string "3" give none.
// The bounds keep the cast of a double inside the int64_t range, and NaN fails both comparisons.
std::optional<int64_t> integerOf(const nlohmann::json& value) {
  if (value.is_number_integer() || value.is_number_unsigned()) return value.get<int64_t>();
  if (value.is_number_float()) {
    double d = value.get<double>();
    if (d > -9.0e18 && d < 9.0e18) return static_cast<int64_t>(d);
  }
  return std::nullopt;
}

}  // namespace

// --- a run

void SafeHandle::presentWithStep(int step, ActionBlock complete) { presentWithStep(step, nullptr, std::move(complete)); }

void SafeHandle::presentWithStep(int step, nlohmann::json param, ActionBlock complete) {
  auto gate = share();
  // A closure of an earlier run that has not ended is replaced, never called.
  gate->actionBlock_ = std::move(complete);
  // A flag left over from a foreground re-lock would make lastActionWithKind swallow the end of
  // this run.
  gate->foregroundIn_ = false;
  gate->mStep_ = step == 1 || step == 2 ? step : 0;
  gate->param_ = std::move(param);
  gate->showHandle();
}

// With the model loaded the block runs before this returns, otherwise after the request, so a
// caller must be ready for both orders.
void SafeHandle::configUserInfoBlock(UserBlock block) {
  auto center = ZQRUserInfoCenter::share();
  if (center->hasData) {
    if (block) block(center->userModel);
    return;
  }
  center->requestDataWithBlock(std::move(block),
                               [](const std::shared_ptr<network::ZQRNetworkErrorModel>& error) {
                                 network::Functions::errorHandle(error);
                               });
}

void SafeHandle::setProductLevel(const nlohmann::json& level) { productLevel_ = integerOf(level); }

void SafeHandle::setRiskFlag(const nlohmann::json& flag) { riskFlag_ = integerOf(flag); }

// Kinds 1 to 3 are accepted when they name the first missing item, in the order real name, bank
// card, trade password. For a certified user without a card, 2 is stored while 1 and 3 are
// ignored. Kind 4 is taken in any state. A rejected kind leaves the earlier value in place. A
// stored kind lets checkHandle open the certification without showing the box first.
void SafeHandle::setBoxKind(int kind) {
  const auto& model = *ZQRUserInfoCenter::share()->userModel;
  bool certified = model.certification();
  if ((kind == 1 && !certified) || (kind == 2 && certified && !model.bankCardRelated()) ||
      (kind == 3 && certified && model.bankCardRelated() && !model.hasTradePassword()) || kind == 4) {
    boxKind_ = kind;
  }
}

// The checks run in a fixed order, since each relies on the one before: a gesture can be verified
// only when a path is stored, and a path is asked for only after login. Lock kind 0 is used when
// no path exists, kind 2 to verify the stored one.
void SafeHandle::showHandle() {
  if (!loggedIn()) {
    presentLogin();
    return;
  }
  if (!ZQRGuestureCache::getPath()) {
    lockActionWithKind(0);
    return;
  }
  if (shouldLock()) {
    if (gesOpen_) {
      // Keeps a second verify page from being stacked on the first. The lock page's dismissal
      // block, disGesVc and a logout lower the flag again.
      if (!isGesLock_) {
        lockActionWithKind(2);
        isGesLock_ = true;
      }
      return;
    }
    // With the gesture check switched off, a return to the foreground has nothing to ask. Here
    // lastActionWithKind just drops the re-lock flag and leaves the closure of a run pending
    // underneath alone.
    if (foregroundIn_) {
      lastActionWithKind(1);
      return;
    }
  }
  checkAllPayItems();
}

void SafeHandle::presentLogin() {
  auto screen = loginPage().presentViewControllerFrom(rootTabs());
  shell::ZQRStatistic::zqr_exposeName("IdLoginVcShow");
  if (!screen) return;
  std::weak_ptr<SafeHandle> weak = weak_from_this();
  // If the login page closes without a login, the chain stops here. The closure stays stored until
  // a new run replaces it or a logout clears it.
  screen->setCompletion([weak] {
    auto self = weak.lock();
    if (!self || !loggedIn()) return;
    self->loginSuccessMark_ = true;
    // The number ties each timer to its own login. With logins at 0 s and 1 s, the first timer
    // fires at 2 s, finds generation 2 instead of 1 and leaves the mark, which the second clears
    // at 3 s.
    uint64_t generation = ++self->loginMarkGeneration_;
    auto& loop = platform::RunLoop::main();
    loop.postAfter(2.0, [weak, generation] {
      auto gate = weak.lock();
      if (gate && gate->loginMarkGeneration_ == generation) gate->loginSuccessMark_ = false;
    });
    loop.post([weak] {
      auto gate = weak.lock();
      if (!gate || !loggedIn()) return;
      // A fresh login counts as an unlock, so shouldLock asks for the gesture next only if the
      // recorded absence has reached its limit.
      gate->open_ = true;
      gate->newAct_ = false;
      platform::RunLoop::main().postAfter(0.5, [weak] {
        if (auto later = weak.lock()) later->showHandle();
      });
    });
  });
}

// Without a recorded time there is no timeout. Otherwise 119.9 s is still in time and exactly 120
// s is not.
bool SafeHandle::timeOut() const {
  return date_ && platform::RunLoop::main().now() - *date_ >= kTimeOut;
}

// Not a plain query: the first call after set-up uses up newAct_ and closes the gate, which then
// stays locked until a gesture or a login sets open_. Call it once per decision.
bool SafeHandle::shouldLock() {
  if (newAct_) {
    newAct_ = false;
    open_ = false;
    return true;
  }
  return timeOut() || !open_;
}

// Reached once login and gesture are settled. Step 1 needs no more and ends as passed; the other
// steps need the user model, which may have to be loaded first.
void SafeHandle::checkAllPayItems() {
  if (mStep_ == 1) {
    lastActionWithKind(1);
    return;
  }
  std::weak_ptr<SafeHandle> weak = weak_from_this();
  configUserInfoBlock([weak](const std::shared_ptr<ZQRUserInfoModel>& model) {
    if (auto self = weak.lock(); self && model) self->checkHandle(model);
  });
}

bool SafeHandle::setUpComplete(const ZQRUserInfoModel& model) {
  return model.certification() && model.bankCardRelated() && model.hasTradePassword();
}

void SafeHandle::checkHandle(const std::shared_ptr<ZQRUserInfoModel>& model) {
  bool incomplete = !setUpComplete(*model);
  // The caller has already named the missing item, so the prompt box is skipped. The kind serves
  // once and is cleared, so a later run shows the box again.
  if (boxKind_ != 0 && incomplete) {
    flowCheck();
    boxKind_ = 0;
    return;
  }
  std::weak_ptr<SafeHandle> weak = weak_from_this();
  auto box = ZQRUserCheckBox::initWithAction([weak](int index) {
    if (auto self = weak.lock()) self->boxAction(index);
  });
  if (incomplete) {
    box->setTKind(0);
    box->show();
    return;
  }
  if (awaysRisk_) {
    riskHandle();
    // Cleared after riskHandle, which reads the flag to open the questionnaire even for a user who
    // has been tested.
    awaysRisk_ = false;
    return;
  }
  if (!riskFlag_ || *riskFlag_ == 0) {
    // The run ends here; the steps below then see the cleared inputs and can
    // only show the expiry notice.
    lastActionWithKind(1);
  }
  // An untested user buying a product with a level. Flag 2 adds a way to skip the questionnaire;
  // with flag 1 no skip block is set.
  if (!model->isRiskTested() && productLevel_) {
    box->riskFlag = riskFlag_;
    if (riskFlag_ == 2) box->skipBlock = skipBlock("IdRiskSkipClick");
    box->setTKind(3);
    box->show();
    shell::ZQRStatistic::zqr_exposeName("IdRiskShow");
    return;
  }
  std::string info;
  // A tested user is stopped here when the result has expired or is too low for the product.
  // Skipping is offered whatever the flag.
  if (model->isRiskTested() && buyRiskWithInfo(&info)) {
    box->riskInfo = info;
    box->riskFlag = riskFlag_;
    box->skipBlock = skipBlock("IdRiskPromptSkip");
    box->setTKind(3);
    box->show();
    shell::ZQRStatistic::zqr_exposeName("IdRiskPromptShow");
    return;
  }
  lastActionWithKind(1);
}

void SafeHandle::boxAction(int index) {
  if (index != 1) {
    // Beside the box: the run stops; its closure stays for a later end.
    setProductLevel(nullptr);
    setRiskFlag(nullptr);
    return;
  }
  // The same box serves both prompts, so the model is read again to tell which one was confirmed.
  if (!setUpComplete(*ZQRUserInfoCenter::share()->userModel)) {
    flowCheck();
    return;
  }
  shell::ZQRStatistic::zqr_clickName("IdRiskRightNow", std::string("ZQRRiskEvaluationViewController"));
  riskHandle();
}

// Builds the box's skip action. Skipping does not end the run by itself: the risk statement has to
// be shown first, and its callback ends the run as passed.
std::function<void(ZQRUserCheckBox&)> SafeHandle::skipBlock(const char* clickName) {
  std::weak_ptr<SafeHandle> weak = weak_from_this();
  std::string name = clickName;
  return [weak, name](ZQRUserCheckBox&) {
    shell::ZQRStatistic::zqr_clickName(name, std::nullopt);
    platform::RunLoop::main().postAfter(0.25, [weak] {
      auto [view, statement] = makeGatePage<RiskStatementView, uikit::View>(RiskStatementView::kClassName);
      if (!statement) return reportMissingPage(RiskStatementView::kClassName);
      statement->showUp([weak] {
        if (auto self = weak.lock()) self->lastActionWithKind(1);
      });
    });
  };
}

// Returns true when the purchase needs a risk warning. Expiry is checked before the level. With a
// valid test, user level 2 against product level 3 gives the mismatch text, while 3 against 3
// passes, as does a run without a product level. The answer is also kept in buyRiskBool_ for the
// questionnaire page, and info is left untouched when the result is false.
bool SafeHandle::buyRiskWithInfo(std::string* info) {
  const auto& model = *ZQRUserInfoCenter::share()->userModel;
  const char* text = nullptr;
  if (model.isRiskTestInvalid()) {
    text = kExpiredText;
  } else if (!productLevel_ || model.riskLevel >= *productLevel_) {
    buyRiskBool_ = false;
    return false;
  } else {
    text = kMismatchText;
  }
  if (info) *info = text;
  buyRiskBool_ = true;
  return true;
}

void SafeHandle::lockActionWithKind(int kind) {
  auto [page, lock] = makeGatePage<GestureLockPage>(GestureLockPage::kClassName);
  if (!page) return reportMissingPage(GestureLockPage::kClassName);
  lock->pathKind = kind;
  if (foregroundIn_ || gesOpenNoAnimation_) lock->stopTap = true;
  if (gesOpenNoAnimation_) lock->dismisAnimation = false;
  std::weak_ptr<SafeHandle> weak = weak_from_this();
  lock->successHandle = [weak](int result) {
    auto self = weak.lock();
    if (!self) return;
    // Any result but 1 ends the run with that same number.
    if (result != 1) {
      self->lastActionWithKind(result);
      return;
    }
    self->open_ = true;
    // The absence has been answered for; a time left here would make timeOut lock again at the
    // next check.
    self->date_.reset();
    if (self->foregroundIn_) {
      // The re-lock is over; left set, it would swallow the end of a run
      // that was pending underneath (a purchase waiting for certification).
      self->foregroundIn_ = false;
      return;
    }
    self->checkAllPayItems();
  };
  // While the user is setting a path, hasPrivateMark counts the app as showing a private page.
  if (kind == 0) isSetLocking_ = true;
  lock->disMissBlock = [weak, kind](uikit::ViewController&) {
    auto self = weak.lock();
    if (!self) return;
    self->isGesLock_ = false;
    self->isSetLocking_ = false;
    if (kind == 2) self->makeVisible();
  };
  auto nav = shell::ZQRNav::initWithRootViewController(page);
  weakVc_ = nav;
  addHashVc(std::static_pointer_cast<uikit::ViewController>(nav));
  bool animated = !gesOpenNoAnimation_;
  // The verify page must cover whatever is on screen, popups in other windows included, so it gets
  // an overlay of its own. The page for setting a path is presented from the root tabs.
  if (kind == 2) {
    makeTopRootVc([nav, animated](const std::shared_ptr<uikit::ViewController>& overlay) {
      overlay->present(nav, animated);
    });
  } else if (auto root = rootTabs()) {
    root->present(nav, animated);
  }
}

void SafeHandle::makeTopRootVc(std::function<void(const std::shared_ptr<uikit::ViewController>&)> then) {
  // An existing overlay is reused and the callback runs at once; a new one calls back 0.05 s
  // later.
  if (rootVc_) {
    then(rootVc_);
    return;
  }
  // Only a window on screen: a page on a hidden one would leave the app open.
  auto windows = uikit::Application::shared().visibleWindows();
  if (windows.empty()) return;
  // The last visible window is taken as the topmost. With a main window followed by the keyboard
  // window and no keyboard showing, the main window is used; a keyboard window on its own is kept.
  auto window = windows.back();
  // The system's keyboard window stays on top even after the keyboard went
  // away; a page on it would not be seen.
  if (!keyBoardShowing_ && window->className() == kRemoteKeyboardWindow && windows.size() >= 2)
    window = windows[windows.size() - 2];
  topWindow_ = window;
  rootVc_ = std::make_shared<uikit::ViewController>();
  auto& view = rootVc_->view();
  view->setFrame(window->bounds());
  view->tag = kOverlayTag;
  window->addSubview(view);
  window->accessibilityValue = kOverlayWindowValue;
  overlay_ = view;
  auto self = shared_from_this();
  platform::RunLoop::main().postAfter(0.05, [self, then = std::move(then)] {
    // makeVisible may have removed the overlay during the delay, and then there is nothing to
    // present on.
    if (self->rootVc_) then(self->rootVc_);
  });
}

void SafeHandle::makeVisible() {
  // Only the overlay this gate made: a request's touch blocker shares its tag.
  if (auto view = overlay_.lock()) view->removeFromSuperview();
  overlay_.reset();
  rootVc_.reset();
  topWindow_.reset();
}

// Closes the gesture page if it is presented, and does the flag and overlay clean-up in its own
// completion.
void SafeHandle::disGesVc() {
  auto nav = weakVc_.lock();
  if (!nav || !nav->presentingViewController()) return;
  std::weak_ptr<SafeHandle> weak = weak_from_this();
  nav->dismiss(false, [weak] {
    if (auto self = weak.lock()) {
      self->isGesLock_ = false;
      self->isSetLocking_ = false;
      self->makeVisible();
    }
  });
}

// Returns true when the certification page was opened, false when nothing is missing or the page
// could not be made.
bool SafeHandle::flowCheck() {
  auto model = ZQRUserInfoCenter::share()->userModel;
  if (setUpComplete(*model)) return false;
  auto made = makeGatePage<NameCertifyPage>(NameCertifyPage::kClassName);
  auto page = made.first;
  NameCertifyPage* certify = made.second;
  if (!page) {
    reportMissingPage(NameCertifyPage::kClassName);
    return false;
  }
  certify->kind = 0;
  // The parameters are handed to this page once; param_ is emptied so that a later run cannot pick
  // them up.
  certify->mParam = std::move(param_);
  param_ = nullptr;
  std::weak_ptr<SafeHandle> weak = weak_from_this();
  presentFlowPage(page, [weak, certify](const std::shared_ptr<uikit::NavigationController>& nav) {
    // The controller owns the page that keeps this closure, so a strong pointer would form a cycle
    // and neither would be freed.
    std::weak_ptr<uikit::NavigationController> weakNav = nav;
    certify->completeBlock = [weak, weakNav](int result, const nlohmann::json& resultDic) {
      auto self = weak.lock();
      if (!self) return;
      self->resultDic_ = resultDic;
      // Runs after the dismissal, so that the next page is not presented from a root still showing
      // this one. If the page is already gone, it runs at once.
      auto next = [weak, result] {
        auto gate = weak.lock();
        if (!gate) return;
        // Step 2 ends with the certification, as 1 or 0. In step 0 a success goes on to the risk
        // checks and anything else gives up with 0.
        if (gate->mStep_ == 2) {
          gate->lastActionWithKind(result == 1 ? 1 : 0);
        } else if (result == 1) {
          gate->riskHandle();
        } else {
          gate->lastActionWithKind(0);
        }
      };
      if (auto nav = weakNav.lock(); nav && nav->presentingViewController()) {
        nav->dismiss(true, next);
      } else {
        next();
      }
    };
  });
  return true;
}

void SafeHandle::presentFlowPage(const std::shared_ptr<uikit::ViewController>& page,
                                 std::function<void(const std::shared_ptr<uikit::NavigationController>&)> configure) {
  auto nav = std::make_shared<uikit::NavigationController>(page);
  nav->adoptChildren();
  nav->navigationBar()->setBackgroundImage(
      network::Functions::imageWithColor(uikit::Color::rgb(17, 123, 206), {uikit::Screen::width(), 64}));
  // The callbacks are put in place before the page is presented, and the registration lets a
  // logout close it.
  configure(nav);
  addHashVc(std::static_pointer_cast<uikit::ViewController>(nav));
  if (auto root = rootTabs()) root->present(nav, true);
}

void SafeHandle::riskHandle() {
  const auto& model = *ZQRUserInfoCenter::share()->userModel;
  // buyRisk is evaluated just for a tested user without the forced flag, and then also refreshes
  // buyRiskBool_ for the page opened next.
  if (!model.isRiskTested() || awaysRisk_ || buyRisk()) {
    riskPresentWithLastAction(true);
    return;
  }
  lastActionWithKind(1);
}

// With last false the questionnaire stands alone: its result neither ends a run nor calls a
// closure.
void SafeHandle::riskPresentWithLastAction(bool last) {
  auto made = makeGatePage<RiskEvaluationPage>(RiskEvaluationPage::kClassName);
  auto page = made.first;
  RiskEvaluationPage* risk = made.second;
  if (!page) return reportMissingPage(RiskEvaluationPage::kClassName);
  risk->reAskRisk = buyRiskBool_;
  risk->productRiskLevel = productLevel_;
  risk->from = productLevel_ ? 1 : 2;
  risk->riskFlag = riskFlag_;
  // Reset after the page has its copy and from has been derived: 1 with a level, 2 without.
  productLevel_.reset();
  std::weak_ptr<SafeHandle> weak = weak_from_this();
  presentFlowPage(page, [weak, risk, last](const std::shared_ptr<uikit::NavigationController>& nav) {
    risk->infoChangeBlock = [](bool saved) {
      if (!saved) return;
      auto center = ZQRUserInfoCenter::share();
      // Marked locally first, so checks made before the reload answers already see a tested user.
      center->userModel->setIsRiskTested(true);
      center->requestData();
    };
    std::weak_ptr<uikit::NavigationController> weakNav = nav;
    risk->riskBlock = [weak, weakNav, last](bool passed) {
      auto next = [weak, last, passed] {
        auto self = weak.lock();
        if (!self || !last) return;
        if (passed) {
          // Raised just around the closure, which can read riskSuccess() to tell a passed
          // questionnaire from other passes.
          self->riskSuccess_ = true;
          self->lastActionWithKind(1);
          self->riskSuccess_ = false;
        } else {
          self->lastActionWithKind(2);
        }
      };
      if (auto nav = weakNav.lock(); nav && nav->presentingViewController()) {
        nav->dismiss(true, next);
      } else {
        next();
      }
    };
  });
}

void SafeHandle::lastActionWithKind(int kind) {
  riskFlag_.reset();
  // This was the end of a re-lock, not of a run, so a closure waiting underneath is kept for its
  // own end.
  if (foregroundIn_) {
    foregroundIn_ = false;
    return;
  }
  auto block = std::move(actionBlock_);
  // A moved-from std::function has an unspecified value, so it is emptied explicitly. Otherwise
  // the closure could be called a second time.
  actionBlock_ = nullptr;
  auto resultDic = std::move(resultDic_);
  resultDic_ = nullptr;
  productLevel_.reset();
  // Cleared first, so a closure that starts a new run keeps that run's inputs.
  if (block) block(kind, resultDic);
}

}  // namespace qf::session
