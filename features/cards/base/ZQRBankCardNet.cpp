#include "features/cards/base/ZQRBankCardNet.h"

#include <mutex>
#include <random>

#include "features/cards/base/ZQRMineBankCardsModel.h"
#include "network/SessionSource.h"
#include "network/ZQRNetworkClientManager.h"
#include "network/ZQRMinePostModel.h"
#include "shell/services/ZQR_FMDeviceManager.h"

namespace qf::cards {
namespace {

std::mutex& sourceMutex() {
  static std::mutex m;
  return m;
}
std::function<uint32_t()>& randomSource() {
  static std::function<uint32_t()> source;
  return source;
}
uint32_t nextRandom() {
  std::lock_guard lock(sourceMutex());
  if (randomSource()) return randomSource()();
  static std::random_device device;
  return device();
}

}  // namespace

void ZQRBankCardNet::setRandomSource(std::function<uint32_t()> source) {
  std::lock_guard lock(sourceMutex());
  randomSource() = std::move(source);
}

std::shared_ptr<network::ZQRNetworkTask> ZQRBankCardNet::fetchDefaultBankCardModel(
    std::function<void(std::optional<ZQRBankCardModel> card)> block) {
  const std::string token = network::sessionSource().ssoToken();
  const std::string special = "0";
  const nlohmann::json digest{{"version", "v3"}, {"token", token}, {"special", special}};
  const nlohmann::json elements = nlohmann::json::array(
      {"v3", network::ZQRNetworkManager::makeAppKey(digest).value_or(""), token, special});
  return network::ZQRNetworkClientManager::restGetRequestWithUrl(
      "api/user/myCards/", elements, network::ZQRModelClass::of<ZQRMineBankCardsModel>(), nullptr,
      [block = std::move(block)](bool success, std::shared_ptr<network::ZQRNetworkModel> object) {
        if (!block) return;
        auto model = std::dynamic_pointer_cast<ZQRMineBankCardsModel>(object);
        if (!success || !model || !model->result || model->result->empty()) return block(std::nullopt);
        const auto& cards = *model->result;
        block(cards[nextRandom() % cards.size()]);
      });
}

std::shared_ptr<network::ZQRNetworkTask> ZQRBankCardNet::fetchUserDefaultBankCard(
    const std::string& busiType, const network::ZQRNetworkClientManager::Presenter& statePresenter,
    network::ZQRCompletion complete) {
  const std::string token = network::sessionSource().ssoToken();
  const nlohmann::json digest{{"version", "v3"}, {"token", token}, {"busiType", busiType}};
  const nlohmann::json elements =
      nlohmann::json::array({"v3", network::ZQRNetworkManager::makeAppKey(digest).value_or(""), token, busiType});
  return network::ZQRNetworkClientManager::restGetRequestWithUrl(
      "api/user/myCertCard/", elements, network::ZQRModelClass::of<ZQRBankCardModel>(), statePresenter,
      std::move(complete));
}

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
