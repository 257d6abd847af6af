#include "features/cards/base/ZQRBankCardNet.h"

#include <mutex>
#include <random>
#include <utility>
#include <vector>

#include "features/cards/base/ZQRBankLimitModel.h"
#include "features/cards/base/ZQRCardBindModel.h"
#include "features/cards/base/ZQRMineBankCardsModel.h"
#include "features/cards/base/ZQRRegionModel.h"
#include "network/SessionRequests.h"
#include "network/ZQRMinePostModel.h"
#include "network/ZQRNetworkErrorModel.h"
#include "platform/runtime/UserDefaults.h"
#include "shell/services/ZQR_FMDeviceManager.h"

namespace qf::cards {
namespace {

using nlohmann::json;
using network::ZQRCompletion;
using network::ZQRModelClass;
using Task = ZQRBankCardNet::Task;
using Presenter = ZQRBankCardNet::Presenter;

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

using network::session_requests::sessionToken;

// Without a session the server could only refuse; the caller's error handler
// turns 1014 into a login offer.
Task failWithoutSession(const Presenter& statePresenter, ZQRCompletion complete) {
  return network::session_requests::failUnsent(statePresenter, std::move(complete),
                                               network::session_requests::noSessionError());
}

std::string fingerprint() { return shell::ZQR_FMDeviceManager::getDeviceInfoStr(); }

json restPath(const std::string& version, json digestFields, std::vector<std::string> values) {
  return network::session_requests::signedPath(version, std::move(digestFields), {values.begin(), values.end()});
}

Task signedPost(const std::string& url, const json& parameters, const ZQRModelClass& modelClass,
                ZQRCompletion complete) {
  return network::ZQRNetworkManager::postRequestWithUrl(url, parameters, true, modelClass, std::move(complete));
}

std::string idText(const std::optional<int64_t>& id) { return id ? std::to_string(*id) : ""; }

}  // namespace

void ZQRBankCardNet::setRandomSource(std::function<uint32_t()> source) {
  std::lock_guard lock(sourceMutex());
  randomSource() = std::move(source);
}

Task ZQRBankCardNet::postUserToBankCardRelationWithParam(const PostBindCardParam& param, ZQRCompletion complete) {
  auto token = sessionToken();
  if (!token) return failWithoutSession(nullptr, std::move(complete));
  const json parameters{{"version", "v1"},           {"token", *token},
                        {"platform", "1"},           {"blackBox", fingerprint()},
                        {"cardId", param.cardId},     {"userName", param.userName},
                        {"bankCardNo", param.bankCardNo}, {"telephone", param.telephone},
                        {"messageCode", param.messageCode}};
  return signedPost("api/user/bindCard", parameters, ZQRModelClass::of<ZQRCardBindModel>(), std::move(complete));
}

Task ZQRBankCardNet::postShortMessageCodeBeforeBankCardRelationToTelePhone(const std::string& telephone,
                                                                           ZQRCompletion complete) {
  auto token = sessionToken();
  if (!token) return failWithoutSession(nullptr, std::move(complete));
  const json parameters{
      {"version", "v1"}, {"token", *token}, {"platform", "1"}, {"blackBox", fingerprint()}, {"telephone", telephone}};
  return signedPost("api/user/sendMessageCode", parameters, ZQRModelClass::of<network::ZQRMinePostModel>(),
                    std::move(complete));
}

Task ZQRBankCardNet::chetchOriginCardNo(const std::string& bankCardNo, int64_t cardId, ZQRCompletion complete) {
  auto token = sessionToken();
  if (!token) return failWithoutSession(nullptr, std::move(complete));
  const json parameters{
      {"version", "v1"}, {"token", *token}, {"bankCardNo", bankCardNo}, {"cardId", std::to_string(cardId)}};
  return network::ZQRNetworkManager::getRequestWithUrl("api/user/cardCertification", parameters, true,
                                                       ZQRModelClass::of<network::ZQRMinePostModel>(),
                                                       std::move(complete));
}

Task ZQRBankCardNet::postChangeCardWithParamModel(const ChangeCardParamModel& param, ZQRCompletion complete) {
  auto token = sessionToken();
  if (!token) return failWithoutSession(nullptr, std::move(complete));
  const json parameters{{"version", "v1"},
                        {"token", *token},
                        {"platform", "1"},
                        {"blackBox", fingerprint()},
                        {"oldBankCardId", idText(param.oldCardId)},
                        {"newBankCardId", idText(param.changeCardId)},
                        {"photoUrl", param.imgUrl_a.value_or("")},
                        {"bankPhotoUrl", param.imgUrl_b.value_or("")},
                        {"identityPhotoFrontUrl", param.imgUrl_c.value_or("")},
                        {"identityPhotoReverseUrl", param.imgUrl_d.value_or("")},
                        {"registerRegion", param.registerRegion.value_or("")},
                        {"reason", param.reason.value_or("")},
                        {"oldBankCardNo", param.originCardNo.value_or("")}};
  return signedPost("api/user/changeBindCard", parameters, ZQRModelClass::of<network::ZQRMinePostModel>(),
                    std::move(complete));
}

Task ZQRBankCardNet::fetchBankCardList(const std::string& special, ZQRCompletion complete) {
  auto token = sessionToken();
  if (!token) return failWithoutSession(nullptr, std::move(complete));
  return network::ZQRNetworkClientManager::restGetRequestWithUrl(
      "api/user/myCards/", restPath("v3", {{"token", *token}, {"special", special}}, {*token, special}),
      ZQRModelClass::of<ZQRMineBankCardsModel>(), nullptr, std::move(complete));
}

Task ZQRBankCardNet::fetchBankCardListStatePresenter(const std::string& special, const std::string& busiType,
                                                     const Presenter& statePresenter, ZQRCompletion complete) {
  auto token = sessionToken();
  if (!token) return failWithoutSession(statePresenter, std::move(complete));
  return network::ZQRNetworkClientManager::restGetRequestWithUrl(
      "api/user/myCards/",
      restPath("v4", {{"token", *token}, {"special", special}, {"busiType", busiType}}, {*token, special, busiType}),
      ZQRModelClass::of<ZQRMineBankCardsModel>(), statePresenter, std::move(complete));
}

Task ZQRBankCardNet::fetchBankLimit(const Presenter& statePresenter, ZQRCompletion complete) {
  return network::ZQRNetworkClientManager::restGetRequestWithUrl("api/pay/bankCardLimits/",
                                                                 restPath("v3", json::object(), {}),
                                                                 ZQRModelClass::of<ZQRBankLimitModel>(),
                                                                 statePresenter, std::move(complete));
}

Task ZQRBankCardNet::fetchUserDefaultBankCard(const std::string& busiType, const Presenter& statePresenter,
                                              ZQRCompletion complete) {
  auto token = sessionToken();
  if (!token) return failWithoutSession(statePresenter, std::move(complete));
  return network::ZQRNetworkClientManager::restGetRequestWithUrl(
      "api/user/myCertCard/", restPath("v3", {{"token", *token}, {"busiType", busiType}}, {*token, busiType}),
      ZQRModelClass::of<ZQRBankCardModel>(), statePresenter, std::move(complete));
}

Task ZQRBankCardNet::fetchDefaultBankCardModel(std::function<void(std::optional<ZQRBankCardModel> card)> block) {
  return fetchBankCardList("0", [block = std::move(block)](bool success, std::shared_ptr<network::ZQRNetworkModel> object) {
    if (!block) return;
    auto model = std::dynamic_pointer_cast<ZQRMineBankCardsModel>(object);
    if (!success || !model || !model->result || model->result->empty()) return block(std::nullopt);
    const auto& cards = *model->result;
    block(cards[nextRandom() % cards.size()]);
  });
}

Task ZQRBankCardNet::fetchAdministrativeRegionWithComplate(ZQRCompletion complete) {
  auto& defaults = platform::UserDefaults::standard();
  if (defaults.hasKey(kRegionCacheKey)) {
    auto cached = defaults.dictionaryForKey(kRegionCacheKey);
    auto model = std::make_shared<ZQRRegionModel>();
    if (cached && model->initWithDictionary(*cached)) {
      if (complete) complete(true, model);
      return nullptr;
    }
    // A value that no longer reads as a map would fail every later call.
    defaults.removeObjectForKey(kRegionCacheKey);
  }
  // Only a reply that passed the envelope check and decoded is kept, so an
  // error envelope that happens to carry a data object is never cached.
  auto data = std::make_shared<json>();
  return network::ZQRNetworkManager::getRequestWithUrl(
      "api/extra/map", json::object(), true, ZQRModelClass::of<ZQRRegionModel>(),
      [data](const json& reply) {
        if (reply.is_object()) {
          if (auto it = reply.find("data"); it != reply.end() && it->is_object()) *data = *it;
        }
        return reply;
      },
      [data, complete = std::move(complete)](bool success, std::shared_ptr<network::ZQRNetworkModel> object) {
        if (success && std::dynamic_pointer_cast<ZQRRegionModel>(object) && data->is_object()) {
          platform::UserDefaults::standard().setDictionary(kRegionCacheKey, *data);
        }
        if (complete) complete(success, std::move(object));
      });
}

}  // namespace qf::cards
