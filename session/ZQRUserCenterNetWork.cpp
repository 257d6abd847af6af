/*
 * Wraps two user endpoints, taking the token from the user info center for each call and handing
 * the completion on to the network layer. A logged-out session yields an empty token, and the
 * request is still made.
 */
#include "session/ZQRUserCenterNetWork.h"

#include "model/ZQRMinePostModel.h"
#include "network/ZQRNetworkClientManager.h"
#include "session/ZQRUserInfoCenter.h"
#include "session/ZQRUserInfoModel.h"
#include "shell/services/ZQR_FMDeviceManager.h"

namespace qf::session {

std::shared_ptr<network::ZQRNetworkTask> ZQRUserCenterNetWork::fetchUserInfoWithComlete(
    network::ZQRCompletion complete) {
  std::string token = ZQRUserInfoCenter::share()->ssoToken();
  // The key is derived from the same version and token that go into the path below, so change them
  // together. If no key can be made, an empty string takes its place.
  auto appKey = network::ZQRNetworkManager::makeAppKey({{"version", "v3"}, {"token", token}});
  return network::ZQRNetworkClientManager::restGetRequestWithUrl(
      "api/user/userInfo/", nlohmann::json::array({"v3", appKey.value_or(""), token}),
      model::ZQRModelClass::of<ZQRUserInfoModel>("ZQRUserInfoModel"), nullptr, std::move(complete));
}

std::shared_ptr<network::ZQRNetworkTask> ZQRUserCenterNetWork::postLogin(network::ZQRCompletion complete) {
  nlohmann::json parameters = {{"version", "v1"},
                               {"token", ZQRUserInfoCenter::share()->ssoToken()},
                               {"platform", "1"},
                               {"blackBox", shell::ZQR_FMDeviceManager::getDeviceInfoStr()}};
  return network::ZQRNetworkManager::postRequestWithUrl(
      "api/user/login", parameters, true, model::ZQRModelClass::of<model::ZQRMinePostModel>("ZQRMinePostModel"),
      std::move(complete));
}

}  // namespace qf::session
