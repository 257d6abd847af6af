#include "features/holdings/net/ZQRNetworkClientCurrent.h"

#include "features/holdings/net/ZQRMessageResultModel.h"
#include "network/SessionSource.h"
#include "shell/services/ZQR_FMDeviceManager.h"

namespace qf::holdings {

std::shared_ptr<network::ZQRNetworkTask> ZQRNetworkClientCurrent::getMessage(network::ZQRCompletion complete) {
  nlohmann::json parameters{{"version", "v1"},
                            {"token", network::sessionSource().ssoToken()},
                            {"platform", "1"},
                            {"blackBox", shell::ZQR_FMDeviceManager::getDeviceInfoStr()}};
  if (auto appKey = network::ZQRNetworkManager::makeAppKey(parameters)) parameters["appKey"] = *appKey;
  return network::ZQRNetworkManager::postRequestWithUrl("api/order/sendMessageCode/", parameters, false,
                                                        network::ZQRModelClass::of<ZQRMessageResultModel>(),
                                                        std::move(complete));
}

}  // namespace qf::holdings
