/*
 * Passes an account through checks that end in one of three ways: leave it alone, store "NO"
 * without asking, or ask. Storing goes through the `record` lambda in both later cases. `finish`
 * is called directly on the early exits and from the alert's button handlers otherwise, so it may
 * run long after this function has returned.
 */
#include "accountkit/ui/base/RQASFingerprintOffer.h"

#include "accountkit/service/RQASDeviceManager.h"
#include "accountkit/service/RQASLiteUserInKeychain.h"
#include "accountkit/service/RQASResourceBundle.h"
#include "accountkit/service/RQASUserManager.h"
#include "accountkit/ui/base/RQASAccountMasker.h"
#include "accountkit/ui/widgets/RQASMixAlertObject.h"
#include "platform/runtime/RunLoop.h"

namespace qf::accountkit::ui {

void RQAS_offerFingerprintLogin(uikit::ViewController* from, const std::shared_ptr<RQUserModel>& user,
                                std::function<void(bool answered)> finish) {
  // The null test must come first, because the keychain lookup reads `user->uid`.
  if (!user || !RQASDeviceManager::systemSupportedTouchID() ||
      RQASUserManager::keychainContainTouchIdTagWithUserId(user->uid)) {
    finish(false);
    return;
  }
  // A login or profile reload queues a history write of this account without
  // the answer; writing after it keeps the answer.
  auto record = [user](const char* tag) {
    auto lite = RQASLiteUserInKeychain::initWithRQUserModel(*user);
    lite.touchIdTag = tag;
    // The posted task carries its own copy of the finished record, so it needs neither `user` nor
    // this function's locals when it runs.
    platform::RunLoop::main().post([lite] { RQASUserManager::keychainUpdateUser(lite); });
  };
  // A setting that was never stored counts as off.
  if (!RQASUserManager::readCustomTouchIdFromAppSetting().value_or(false)) {
    record("NO");
    finish(false);
    return;
  }
  // When neither the number nor the e-mail can be masked, the message simply ends after the line
  // break.
  std::string message = RQAS_kitText("是否启用指纹服务，用于登录帐号") + "\r\n" +
                        RQAS_maskedAccount(user->mobile, user->email).value_or("");
  // Calling `answer` stores nothing yet; it makes the handler for one button. The handler copies
  // `record` and `finish`, since these locals are gone by the time the user taps.
  auto answer = [record, finish](const char* tag, bool enabled) {
    return [record, finish, tag, enabled] {
      record(tag);
      RQASUserManager::setCustomTouchIdInAppSetting(enabled);
      finish(true);
    };
  };
  auto alert = std::make_shared<RQASMixAlertObject>();
  alert->showAlertViewFrom(from, RQAS_kitText("登录成功"), message, RQAS_kitText("取消"), answer("NO", false),
                           RQAS_kitText("启用"), answer("YES", true));
}

}  // namespace qf::accountkit::ui
