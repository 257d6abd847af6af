#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "network/SessionGate.h"
#include "platform/ui/TabBarController.h"

namespace qf::platform {
class ObserverToken;
}
namespace qf::uikit {
class NavigationController;
class Window;
}  // namespace qf::uikit

namespace qf::session {

class ZQRUserInfoModel;
class ZQRUserCheckBox;

// The access gate. A run (presentWithStep) walks the user through what an
// action needs: login, the gesture password, then (step 0 and 2) the real
// name, bank card and trade password, and the risk checks; the closure gets
// the outcome (1 passed, 0 given up, 2 risk questionnaire not passed) and
// the certification's result dictionary. Outside runs it re-locks after a
// long absence, cleans up at logout, guards the Mine tab and keeps the
// registry of popups and pages a logout closes. Main thread only.
class SafeHandle : public network::SessionGate,
                   public uikit::TabBarController::Delegate,
                   public std::enable_shared_from_this<SafeHandle> {
 public:
  using ActionBlock = std::function<void(int kind, const nlohmann::json& resultDic)>;
  using UserBlock = std::function<void(const std::shared_ptr<ZQRUserInfoModel>& model)>;

  static constexpr double kTimeOut = 120.0;
  static constexpr const char* kGesOpenKey = "offGes";
  static constexpr const char* kResignNotification = "UserInfoVcResgin";
  static constexpr const char* kEnterForegroundNotification = "EnterForeground";
  static constexpr int64_t kOverlayTag = 3333;
  static constexpr const char* kOverlayWindowValue = "ZQRResultWindowKey";
  static constexpr const char* kRemoteKeyboardWindow = "UIRemoteKeyboardWindow";
  static constexpr const char* kExpiredText = "您的风险测评值已过期失效，建议重新风险测评购买金融服务产品！";
  static constexpr const char* kMismatchText =
      "您购买的理财产品的风险等级高于您的风险承受能力，可能存在风险承受能力与产品风险等级不适合的风险，"
      "请仔细阅读产品说明，谨慎投资。";

  // The gate, made on first use: it becomes the root tab bar's delegate,
  // sets the account kit up and starts observing logins and logouts.
  static std::shared_ptr<SafeHandle> share();

  // A run: step 1 login and gesture; 0 also the account set-up and risk
  // checks; 2 as 0 but ending with the certification. Any other step is 0.
  static void presentWithStep(int step, ActionBlock complete);
  static void presentWithStep(int step, nlohmann::json param, ActionBlock complete);
  // The user model at once when loaded, else after a load (failures go to
  // the shared error handler).
  static void configUserInfoBlock(UserBlock block);

  // Inputs of the next run. A level or flag that is not a number is none.
  void setProductLevel(const nlohmann::json& level);
  void setRiskFlag(const nlohmann::json& flag);
  void setAwaysRisk(bool on) { awaysRisk_ = on; }
  void setBoxKind(int kind);
  void setGesOpenNoAnimation(bool on) { gesOpenNoAnimation_ = on; }
  std::optional<int64_t> productLevel() const { return productLevel_; }
  std::optional<int64_t> riskFlag() const { return riskFlag_; }
  bool awaysRisk() const { return awaysRisk_; }
  int boxKind() const { return boxKind_; }
  int mStep() const { return mStep_; }
  // YES only while a run's closure runs after the questionnaire passed.
  bool riskSuccess() const { return riskSuccess_; }
  // YES for 2 s after a login through the gate's login page.
  bool loginSuccessMark() const { return loginSuccessMark_; }
  int64_t whichIndex = 0;

  // The gesture check (kept in user defaults; absent means on).
  bool gesOpen() const { return gesOpen_; }
  void setGesOpen(bool on);

  void riskPresentWithLastAction(bool last);
  void lastActionWithKind(int kind);
  bool buyRiskWithInfo(std::string* info);
  bool buyRisk() { return buyRiskWithInfo(nullptr); }

  // Session events from the app delegate. Leaving posts
  // kResignNotification; returning posts kEnterForegroundNotification, then
  // re-locks after a long absence over a private page.
  void setEnterForeground(bool entering);
  void resetDate();
  void appExit();
  bool hasPrivateMark() const;
  void clearKeyBoardShowing() { keyBoardShowing_ = false; }
  bool isGesLock() const { return isGesLock_; }

  // network::SessionGate: the shared error handler and the popups.
  void disGesVc() override;
  void logOut() override { logOutWithStopLogoutShow(false); }
  void logOutWithStopLogoutShow(bool stop);
  void addHashVc(const std::shared_ptr<uikit::ViewController>& page) override;
  void addHashVc(const std::shared_ptr<uikit::View>& box) override;
  void dismissAllWeakVc();

  // The Mine tab asks for login and the gesture first.
  bool shouldSelect(uikit::TabBarController& tabs, uikit::ViewController& tab) override;

  SafeHandle() = default;

 private:
  void setUp();
  void showHandle();
  void presentLogin();
  bool shouldLock();
  bool timeOut() const;
  void checkAllPayItems();
  void checkHandle(const std::shared_ptr<ZQRUserInfoModel>& model);
  void boxAction(int index);
  std::function<void(ZQRUserCheckBox&)> skipBlock(const char* clickName);
  void lockActionWithKind(int kind);
  void makeTopRootVc(std::function<void(const std::shared_ptr<uikit::ViewController>&)> then);
  void makeVisible();
  bool flowCheck();
  void presentFlowPage(const std::shared_ptr<uikit::ViewController>& page,
                       std::function<void(const std::shared_ptr<uikit::NavigationController>&)> configure);
  void riskHandle();
  void loginSuccess();
  void logOutSuccess();
  void clearRun();
  static bool setUpComplete(const ZQRUserInfoModel& model);

  int mStep_ = 0;
  nlohmann::json param_;
  ActionBlock actionBlock_;
  nlohmann::json resultDic_;
  std::optional<int64_t> productLevel_;
  std::optional<int64_t> riskFlag_;
  bool awaysRisk_ = false;
  int boxKind_ = 0;
  bool buyRiskBool_ = false;
  bool riskSuccess_ = false;

  bool gesOpen_ = true;
  bool gesOpenNoAnimation_ = false;
  bool foregroundIn_ = false;
  bool open_ = false;
  bool newAct_ = true;
  std::optional<double> date_;
  bool isGesLock_ = false;
  bool isSetLocking_ = false;
  bool keyBoardShowing_ = false;
  bool stopLogoutShow_ = false;
  bool loginSuccessMark_ = false;
  uint64_t loginMarkGeneration_ = 0;
  std::weak_ptr<uikit::NavigationController> weakVc_;
  std::shared_ptr<uikit::ViewController> rootVc_;
  std::weak_ptr<uikit::Window> topWindow_;
  std::weak_ptr<uikit::View> overlay_;

  std::vector<std::weak_ptr<uikit::ViewController>> hashPages_;
  std::vector<std::weak_ptr<uikit::View>> hashBoxes_;
  std::vector<std::shared_ptr<platform::ObserverToken>> observers_;
};

}  // namespace qf::session
