#pragma once

#include <memory>

namespace qf::session {
class ZQRUserInfoModel;
}

namespace qf::shell {

// A page that wants the new user info after every load of the session
// facade registers with it and implements this; other objects registered
// there are skipped. The model is only passed along here, so its class is
// named without being included.
class UserReloadTarget {
 public:
  virtual ~UserReloadTarget() = default;
  virtual void userReload(const std::shared_ptr<session::ZQRUserInfoModel>& model) = 0;
};

}  // namespace qf::shell
