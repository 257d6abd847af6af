#pragma once

#include <functional>
#include <memory>

#include "network/ZQRNetworkManager.h"

namespace qf::session {

// The backend's user-centre endpoints: the user info and the login report.
// Completions get (success, model) or (failure, error model) on the main
// queue; both calls return the task, which callers may drop.
class ZQRUserCenterNetWork {
 public:
  ZQRUserCenterNetWork() = delete;

  // The user info of the session's token, as a ZQRUserInfoModel.
  static std::shared_ptr<network::ZQRNetworkTask> fetchUserInfoWithComlete(network::ZQRCompletion complete);
  // Tells the backend that the session's user logged in on this device.
  static std::shared_ptr<network::ZQRNetworkTask> postLogin(network::ZQRCompletion complete);
};

}  // namespace qf::session
