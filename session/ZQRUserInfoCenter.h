#pragma once

#include <any>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "features/cards/base/CardUserFlags.h"
#include "model/ZQRNetworkModel.h"
#include "network/AccountAvatarSource.h"
#include "network/SessionSource.h"
#include "network/ZQRNetworkErrorModel.h"
#include "session/ZQRUserInfoModel.h"
#include "shell/pages/HelpInfoStore.h"
#include "shell/pages/UserReloadTarget.h"

namespace qf::accountkit {
class RQUserModel;
}
namespace qf::platform {
class DispatchQueue;
}

namespace qf::session {

// The user session as the rest of the client reads it: login state and token
// from the account kit, the user info loaded from the backend, and the
// per-user switch that hides amounts. One instance for the run (a simulated
// restart makes a new one). Main thread only.
class ZQRUserInfoCenter : public network::SessionSource,
                          public network::AccountAvatarSource,
                          public cards::CardUserFlags,
                          public std::enable_shared_from_this<ZQRUserInfoCenter> {
 public:
  using SuccessBlock = std::function<void(const std::shared_ptr<ZQRUserInfoModel>& model)>;
  using ErrorBlock = std::function<void(const std::shared_ptr<network::ZQRNetworkErrorModel>& error)>;
  using ChangeBlock = std::function<void(ZQRUserInfoCenter& center)>;
  static constexpr const char* kEyeCloseKey = "eye_close";

  static std::shared_ptr<ZQRUserInfoCenter> share();

  // From the account kit.
  bool isUserLogin() const override;
  std::optional<std::string> token() const;
  std::shared_ptr<accountkit::RQUserModel> RQUser() const;
  // The request core's view: the token ("" when none) and the kit user's uid.
  std::string ssoToken() const override;
  std::string userId() const override;
  std::string avatar200() const override;
  // The card pages' view: the loaded user's flags (NO before any load).
  bool hasTradePassword() const override;
  bool isRiskTested() const override;

  // Loads the user info; nothing at all happens while nobody is logged in.
  void requestData();
  void requestDataWithBlock(SuccessBlock success, ErrorBlock error = nullptr);

  // Reload targets get userReload: on the next turn after every load, and at
  // once (next turn) when they register after user info is there. Held weakly.
  void addReloadTarget(const std::shared_ptr<shell::UserReloadTarget>& target);
  bool hasReloadTarget(const std::shared_ptr<shell::UserReloadTarget>& target) const;

  // Change targets: the object's closure (kept with the object) runs with the
  // facade whenever eyeClose changes. Held weakly; registering again replaces
  // the closure.
  void addTarget(const std::shared_ptr<const void>& object, ChangeBlock changeBlock);

  void setEyeClose(bool close);
  void setEyeClose(bool close, const std::string& uid);
  void giveEyeClose(bool close);
  void loadEyeClose();
  // The stored switches by uid, when the stored value is a dictionary.
  std::optional<nlohmann::json> eye_close_dic() const;

  std::shared_ptr<ZQRUserInfoModel> userModel = std::make_shared<ZQRUserInfoModel>();
  bool hasData = false;
  std::shared_ptr<model::ZQRNetworkModel> cardsModel;
  bool eyeClose = false;
  // Help content kept for the base pages.
  // The run's help dictionary, the one the base pages read.
  std::optional<shell::HelpInfoDic> helpInfoDic() const;
  void setHelpInfoDic(std::optional<shell::HelpInfoDic> dic);

  ZQRUserInfoCenter();

 private:
  void fanOutReload();
  std::vector<std::weak_ptr<shell::UserReloadTarget>> reloadTargets_;
  std::vector<std::weak_ptr<const void>> changeTargets_;
  std::shared_ptr<platform::DispatchQueue> eyeQueue_;
};

}  // namespace qf::session
