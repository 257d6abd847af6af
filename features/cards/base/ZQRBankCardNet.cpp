#include "features/cards/base/ZQRBankCardNet.h"

#include "network/SessionSource.h"
#include "network/ZQRMinePostModel.h"
#include "shell/services/ZQR_FMDeviceManager.h"

namespace qf::cards {

std::shared_ptr<network::ZQRNetworkTask> ZQRBankCardNet::postShortMessageCodeBeforeBankCardRelationToTelePhone(
    const std::string& telephone, network::ZQRCompletion complete) {
  const nlohmann::json parameters{{"version", "v1"},
                                  {"token", network::sessionSource().ssoToken()},
                                  {"platform", "1"},
                                  {"blackBox", shell::ZQR_FMDeviceManager::getDeviceInfoStr()},
                                  {"telephone", telephone}};
  return network::ZQRNetworkManager::postRequestWithUrl("api/user/sendMessageCode", parameters, true,
                                                        network::ZQRModelClass::of<network::ZQRMinePostModel>(),
                                                        std::move(complete));
}

}  // namespace qf::cards
