/*
 * Sends the Discover and risk questionnaire requests through the shared request facade. The two
 * GETs carry their version and an app key as path elements, while the POST carries its values as
 * parameters. Each call names the model class for the reply and hands the presenter and the
 * completion on to the facade.
 */
#include "features/home/client/ZQRFinderNetworkClient.h"

#include <nlohmann/json.hpp>

#include "features/home/client/ZQRFinderPageModel.h"
#include "features/home/client/ZQRRiskQuestionsModel.h"
#include "network/ZQRNetworkManager.h"

namespace qf::home {

using nlohmann::json;

ZQRFinderNetworkClient::Task ZQRFinderNetworkClient::fetchFinderPageWithStatePresenter(
    const Presenter& statePresenter, network::ZQRCompletion complete) {
  // The key is computed over the same version that leads the path, so the two must change
  // together. When no key comes back, an empty string holds its place.
  json elements = json::array(
      {"v3", network::ZQRNetworkManager::makeAppKey(json{{"version", "v3"}}).value_or("")});
  return network::ZQRNetworkClientManager::restGetRequestWithUrl(
      "api/app/finderPage/", elements, model::ZQRModelClass::of<ZQRFinderPageModel>("ZQRFinderPageModel"),
      statePresenter, std::move(complete));
}

ZQRFinderNetworkClient::Task ZQRFinderNetworkClient::fetchRiskQuestions(const Presenter& statePresenter,
                                                                        network::ZQRCompletion complete) {
  json elements = json::array(
      {"v1", network::ZQRNetworkManager::makeAppKey(json{{"version", "v1"}}).value_or("")});
  return network::ZQRNetworkClientManager::restGetRequestWithUrl(
      "api/app/riskRate/", elements, model::ZQRModelClass::of<ZQRRiskQuestionsModel>("ZQRRiskQuestionsModel"),
      statePresenter, std::move(complete));
}

ZQRFinderNetworkClient::Task ZQRFinderNetworkClient::postRiskResult(const std::string& token, int64_t riskResult,
                                                                    int64_t flag, const Presenter& statePresenter,
                                                                    network::ZQRCompletion complete) {
  // The version travels among the parameters here, and no app key is computed in this method. Both
  // numbers stay JSON integers.
  json parameters{{"version", "v1"}, {"token", token}, {"riskResult", riskResult}, {"flag", flag}};
  return network::ZQRNetworkClientManager::postRequestWithUrl(
      "api/user/saveRiskRateApp/", parameters, true,
      model::ZQRModelClass::of<ZQRRiskResultCommitModel>("ZQRRiskResultCommitModel"), statePresenter,
      std::move(complete));
}

}  // namespace qf::home
