/*
 * Turns small parameter sets into path-style GET requests and names the model class meant for the
 * reply. The three fetch methods differ in path, version, key list and model, and share one helper
 * that orders the values and adds the digest.
 */
#include "shell/startup/ZQRAppAssistNetworkClient.h"

#include <string>
#include <vector>

#include "features/buy/models/ZQRBasicParamsModel.h"
#include "network/Functions.h"
#include "shell/startup/ZQRAppVersionCheckModel.h"
#include "shell/startup/ZQRGeneralDataModel.h"

namespace qf::shell {
namespace {

using model::ZQRModelClass;
using network::ZQRNetworkManager;
using nlohmann::json;

// Path values in the order of `keys`, the digest of all of them second.
ZQRAppAssistNetworkClient::Task restGet(const std::string& path, const json& parameters,
                                        const std::vector<std::string>& keys, const ZQRModelClass& modelClass,
                                        network::ZQRCompletion complete) {
  // The digest covers the whole parameter object but sits second, so keys version, platform,
  // appVersion give the path values version, digest, platform, appVersion. `keys` must not be
  // empty and must name members of `parameters`, since `at` throws on a missing one. If no digest
  // comes back, an empty string holds its place and the later values keep their positions.
  json elements = json::array({parameters.at(keys.front()), ZQRNetworkManager::makeAppKey(parameters).value_or("")});
  for (size_t i = 1; i < keys.size(); ++i) elements.push_back(parameters.at(keys[i]));
  return ZQRNetworkManager::restGetRequestWithUrl(path, elements, modelClass, std::move(complete));
}

// A parameter added here also has to be added to the callers' key lists, or it enters the digest
// without appearing in the path.
json versionedParameters(const std::string& version) {
  return {{"version", version}, {"platform", "1"}, {"appVersion", network::Functions::appShortVersion()}};
}

}  // namespace

ZQRAppAssistNetworkClient::Task ZQRAppAssistNetworkClient::fetchAppGeneralData(network::ZQRCompletion complete) {
  return restGet("api/extra/systemParams/", versionedParameters("v3"), {"version", "platform", "appVersion"},
                 ZQRModelClass::of<ZQRGeneralDataModel>("ZQRGeneralDataModel"), std::move(complete));
}

ZQRAppAssistNetworkClient::Task ZQRAppAssistNetworkClient::fetchAppVersionInfor(network::ZQRCompletion complete) {
  return restGet("api/app/versionCheck/", versionedParameters("v1"), {"version", "platform", "appVersion"},
                 ZQRModelClass::of<ZQRAppVersionCheckModel>("ZQRAppVersionCheckModel"), std::move(complete));
}

ZQRAppAssistNetworkClient::Task ZQRAppAssistNetworkClient::fetchPayBasicParams(network::ZQRCompletion complete) {
  return restGet("api/app/payBasicParams/", {{"version", "v1"}}, {"version"},
                 ZQRModelClass::of<buy::ZQRBasicParamsModel>("ZQRBasicParamsModel"), std::move(complete));
}

}  // namespace qf::shell
