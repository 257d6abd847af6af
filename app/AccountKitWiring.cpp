// Connects the account kit's analytics to the tracker facade and its
// screens to the service.

#include "accountkit/ui/web/RQASKitWebScreenPresenter.h"
#include "app/LaunchHooks.h"
#include "tracker/AccountKitTracker.h"
#include "tracker/Olvan.h"

namespace qf::app {
namespace {

// The kit names the area it wants; the shared facade keeps the area of its
// first creation, as the host app's own statistics set-up makes it.
class SharedOlvanForAccountKit : public tracker::AccountKitTracker {
 public:
  void sharedWithArea(int area) override { facade_ = tracker::Olvan::sharedOlvan(area); }
  void setAppVersion(const std::string& appName, const std::string& version) override {
    if (auto facade = facade_.lock()) facade->setAppVersion(appName, version);
  }
  void reportEvent(const std::string& appName, int kind,
                   const std::vector<std::pair<std::string, std::string>>& properties) override {
    if (auto facade = facade_.lock()) facade->reportEvent(appName, kind, properties);
  }

 private:
  std::weak_ptr<tracker::Olvan> facade_;
};

const LaunchHooks::Registrar kAccountKitTracker([] {
  LaunchHooks::registerStartupStep(60, "account kit analytics", [](const LaunchContext&) -> std::optional<std::string> {
    tracker::AccountKitTracker::install(std::make_shared<SharedOlvanForAccountKit>());
    return std::nullopt;
  });
});

// The service's toasts show on screen and its partner web logins open the
// kit web screen.
const LaunchHooks::Registrar kAccountKitScreens([] {
  LaunchHooks::registerStartupStep(61, "account kit screens", [](const LaunchContext&) -> std::optional<std::string> {
    accountkit::ui::RQASKitWebScreenPresenter::installServicePresenters();
    return std::nullopt;
  });
});

}  // namespace
}  // namespace qf::app
