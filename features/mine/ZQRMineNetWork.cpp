/*
 * Sends the Mine tab's request as a REST call built from a version, a digest and the session
 * token, the digest being computed over the token as well.
 */
#include "features/mine/ZQRMineNetWork.h"

#include "network/SessionRequests.h"
#include "features/mine/ZQRMineModel.h"

namespace qf::mine {

std::shared_ptr<network::ZQRNetworkTask> ZQRMineNetWork::fetchMineSelfWithComplete(network::ZQRCompletion complete) {
  namespace sr = network::session_requests;
  auto token = sr::sessionToken();
  if (!token) return sr::failUnsent(nullptr, std::move(complete), sr::noSessionError());
  // The path says "v4" while the server checks the digest over "v1".
  auto digest = network::ZQRNetworkManager::makeAppKey({{"version", "v1"}, {"token", *token}}).value_or("");
  // The three values go by position, without keys, so their order is part of the request.
  return network::ZQRNetworkManager::restGetRequestWithUrl("apiadapter/my/myselfPage/",
                                                          nlohmann::json::array({"v4", digest, *token}),
                                                          model::ZQRModelClass::of<ZQRMineModel>(), std::move(complete));
}

}  // namespace qf::mine
