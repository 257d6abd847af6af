// Gives the lower layers the user session: the request core, the avatar
// reader and the card pages' user flags the session facade, the shared error
// handler and the popups the access gate, the statistics the keychain, and
// the gate its login page.

#include "app/KitLoginPage.h"
#include "app/LaunchHooks.h"
#include "features/cards/base/CardUserFlags.h"
#include "network/AccountAvatarSource.h"
#include "network/SessionGate.h"
#include "network/SessionSource.h"
#include "session/LoginPage.h"
#include "session/SafeHandle.h"
#include "session/ZQRKeyChain.h"
#include "session/ZQRUserInfoCenter.h"
#include "shell/services/KeyChainStore.h"

namespace qf::app {
namespace {

// The gate is made on first use (it sets the account kit up and becomes the
// tab bar's delegate then), so the seam forwards to it lazily.
class SafeHandleGate : public network::SessionGate {
 public:
  void disGesVc() override { session::SafeHandle::share()->disGesVc(); }
  void logOut() override { session::SafeHandle::share()->logOut(); }
  void addHashVc(const std::shared_ptr<uikit::ViewController>& page) override {
    session::SafeHandle::share()->addHashVc(page);
  }
  void addHashVc(const std::shared_ptr<uikit::View>& box) override { session::SafeHandle::share()->addHashVc(box); }
};

// The statistics read their device identifier when they start (step 40).
const LaunchHooks::Registrar kSessionKeychain([] {
  LaunchHooks::registerStartupStep(35, "session keychain", [](const LaunchContext&) -> std::optional<std::string> {
    shell::setKeyChainStore(std::make_shared<session::ZQRKeyChain>());
    return std::nullopt;
  });
});

const LaunchHooks::Registrar kSessionWiring([] {
  LaunchHooks::registerStartupStep(70, "user session and access gate",
                                   [](const LaunchContext&) -> std::optional<std::string> {
                                     auto center = session::ZQRUserInfoCenter::share();
                                     network::setSessionSource(center);
                                     network::setAccountAvatarSource(center);
                                     cards::setCardUserFlags(center);
                                     network::setSessionGate(std::make_shared<SafeHandleGate>());
                                     session::setLoginPage(std::make_shared<KitLoginPage>());
                                     return std::nullopt;
                                   });
});

}  // namespace
}  // namespace qf::app
