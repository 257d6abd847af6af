#pragma once

#include <functional>
#include <memory>

#include "accountkit/service/RQUserModel.h"
#include "platform/ui/ViewController.h"

namespace qf::accountkit::ui {

// After a login, whether the account may log in by fingerprint from now on.
// Nothing is asked on a device without support or for an account that has a
// decision already; with the host's setting off the account is stored with
// "NO"; otherwise an alert from `from` asks, and "取消" or "启用" stores the
// account's tag and the host's setting. `finish` runs once at the end, told
// whether the user answered the alert.
void RQAS_offerFingerprintLogin(uikit::ViewController* from, const std::shared_ptr<RQUserModel>& user,
                                std::function<void(bool answered)> finish);

}  // namespace qf::accountkit::ui
