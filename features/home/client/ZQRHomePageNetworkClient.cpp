/*
 * Sends the Home tab's requests as GETs whose path elements come from one helper. The helper puts
 * the version first, then an app key over the version and, if asked, the session token. The three
 * calls differ in their version, in whether the token goes along and in the model class that reads
 * the reply.
 */
#include "features/home/client/ZQRHomePageNetworkClient.h"

#include <string>

#include <nlohmann/json.hpp>

#include "features/home/client/ZQRHomePageAssetsModel.h"
#include "features/home/client/ZQRHomePageModel.h"
#include "features/home/client/ZQRSaftyInfoModel.h"
#include "network/SessionSource.h"
#include "network/ZQRNetworkManager.h"

namespace qf::home {

using nlohmann::json;

namespace {

// The path elements: the version, the digest over `digested`, then the token
// when it is part of the digest.
json homeRestElements(const std::string& version, bool withToken) {
  json digested{{"version", version}};
  std::string token;
  if (withToken) {
    // Read once and used for both the digest and the path, so the two cannot disagree.
    token = network::sessionSource().ssoToken();
    digested["token"] = token;
  }
  // An absent key becomes "" to keep the order of elements: version and key, then the token if
  // there is one.
  json elements = json::array({version, network::ZQRNetworkManager::makeAppKey(digested).value_or("")});
  if (withToken) elements.push_back(token);
  return elements;
}

}  // namespace

ZQRHomePageNetworkClient::Task ZQRHomePageNetworkClient::fetchHomePageStatePresenter(const Presenter& statePresenter,
                                                                                     network::ZQRCompletion complete) {
  // Login is checked at each call: a logged-in user sends three elements, anyone else two.
  return network::ZQRNetworkClientManager::restGetRequestWithUrl(
      "apiadapter/home/homePage/", homeRestElements("v5", network::sessionSource().isUserLogin()),
      model::ZQRModelClass::of<ZQRHomePageModel>("ZQRHomePageModel"), statePresenter, std::move(complete));
}

ZQRHomePageNetworkClient::Task ZQRHomePageNetworkClient::fetchHomePageUserAssets(const Presenter& statePresenter,
                                                                                 network::ZQRCompletion complete) {
  // The token is asked for without a login check, so the caller must make sure that a user is
  // logged in.
  return network::ZQRNetworkClientManager::restGetRequestWithUrl(
      "api/app/homeAccountInfo/", homeRestElements("v3", true),
      model::ZQRModelClass::of<ZQRHomePageAssetsModel>("ZQRHomePageAssetsModel"), statePresenter,
      std::move(complete));
}

ZQRHomePageNetworkClient::Task ZQRHomePageNetworkClient::fetchSaftyInfoPresenter(const Presenter&,
                                                                                 network::ZQRCompletion complete) {
  // Passes nullptr in place of the caller's presenter, and leaves the token out even for a
  // logged-in user.
  return network::ZQRNetworkClientManager::restGetRequestWithUrl(
      "apiadapter/home/saftyinfo/", homeRestElements("v1", false),
      model::ZQRModelClass::of<ZQRSaftyInfoModel>("ZQRSaftyInfoModel"), nullptr, std::move(complete));
}

}  // namespace qf::home
