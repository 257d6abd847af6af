#pragma once

#include <any>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/ui/NavigationController.h"
#include "platform/ui/TabBarController.h"

namespace qf::platform {
class ObserverToken;
struct Notification;
}  // namespace qf::platform

namespace qf::shell {

// The window's root: the four tabs, and the switchboard of the app-wide
// navigation requests that arrive as notifications.
class ZQRMainViewController : public uikit::TabBarController {
 public:
  static constexpr const char* kSelectIndexNotification = "NoticeFication_selectIndex";
  static constexpr const char* kSelectIndexPushNameNotification = "NoticeFicationSelectIndePushName";
  static constexpr const char* kPushNotification = "NoticeFicationNoticeUMPush";
  static constexpr const char* kTransactionRecordsNotification = "ZQRTransactionRecordsNoticeFication";
  static constexpr const char* kPopRootNotification = "ZQRPopRootVCNoticeFication";
  static constexpr const char* kPayResultWindowValue = "ZQRPayResultBaseViewController";
  static constexpr const char* kDeviceTokenKey = "ZQRDeviceToken";
  static constexpr const char* kClientIdKey = "ZQRClientId";
  static constexpr double kSwitchDelay = 0.1;
  // The Mine tab, which a finished purchase or transfer switches to.
  static constexpr int64_t kMineTabIndex = 3;

  // Made and observing its notifications.
  static std::shared_ptr<ZQRMainViewController> make();
  std::string className() const override { return "ZQRMainViewController"; }
  void viewDidLoad() override;

  void someSelectedIndex(const std::any& object);
  void loginNotification(const std::any& object);
  void selectedIndexPushClassName(const std::any& object);
  void uMPushNotice(const std::any& object);
  void transactionRecords(const std::any& object);
  void popRootVC();
  // Pops to the first page of that class on the stack; NO when there is none.
  static bool popVCResentWithClallName(const std::optional<std::string>& className,
                                       const std::shared_ptr<uikit::ViewController>& current);

  // A tab index from 0 to 3, given as a number or decimal text; none otherwise.
  static std::optional<size_t> tabIndex(const std::any& value);
  static std::optional<size_t> tabIndex(const nlohmann::json& value);

 private:
  void observe();
  std::shared_ptr<uikit::NavigationController> currentNav() const;
  // The pop of the stack current now, then after the delay the tab switch and `then`.
  void popThenSwitch(size_t index, std::function<void(const std::shared_ptr<uikit::NavigationController>&)> then);
  std::shared_ptr<uikit::NavigationController> pushTarget() const;

  std::vector<std::shared_ptr<platform::ObserverToken>> tokens_;
};

}  // namespace qf::shell
