/*
 * Turns typed arguments into signed requests for a mixed set of endpoints and hands them to one of
 * two senders. Operations that take a presenter go through ZQRNetworkClientManager, which tells it
 * of start and end; the others go straight to ZQRNetworkManager. Parameters take one of two
 * shapes: a positional array of version, digest and values for the REST form, or a named
 * dictionary for plain GETs and POSTs. No request state is kept here, and the session token, where
 * used, is read at call time.
 */
#include "network/ZQRNetworkClient.h"

#include "model/ZQRMinePostModel.h"
#include "network/SessionSource.h"
#include "platform/runtime/UserDefaults.h"

namespace qf::network {

namespace {

using nlohmann::json;

std::string token() { return sessionSource().ssoToken(); }

// makeAppKey may yield no key. The empty string then takes its place, so a positional list keeps
// its second slot and the values after it do not shift.
std::string digest(const json& dictionary) { return ZQRNetworkManager::makeAppKey(dictionary).value_or(""); }

// Elements: the version, the digest over {version, name: value...}, then the values in order.
json signedElements(const std::string& version, const std::vector<std::pair<std::string, json>>& values) {
  // Values go in twice: by name into the dictionary under the digest, and by position into the
  // returned list. The list carries no names, so the order of the pairs is what tells the values
  // apart. A displayCode of "A1" under "v4" gives ["v4", digest of {version, displayCode}, "A1"];
  // with no values, just the version and the digest of {version} remain.
  json dictionary = {{"version", version}};
  for (const auto& [name, value] : values) dictionary[name] = value;
  json elements = json::array({version, digest(dictionary)});
  // Copied from the caller's list, since the dictionary would give the values in key order:
  // nlohmann objects sort their keys by default.
  for (const auto& entry : values) elements.push_back(entry.second);
  return elements;
}

}  // namespace

model::ZQRModelClass ZQRNetworkClient::defaultModel(const std::string& name) { return model::ZQRModelClass::of<model::ZQRNetworkModel>(name); }

// With [{"a":1}, {}, {"b":2}, null, {"c":3}] the digest covers version, a and b, the elements are
// ["v1", digest, 1, 2], and c is dropped because the null ends the list. Each dictionary should
// hold one pair: with two, both would be signed, but just the value of the alphabetically first
// key would be sent.
ZQRNetworkClient::Task ZQRNetworkClient::fetchComplete(ZQRCompletion complete, const model::ZQRModelClass& modelClass,
                                                       const std::string& url,
                                                       const std::vector<nlohmann::json>& withNomolParams) {
  json dictionary = {{"version", "v1"}};
  // Held apart until the loop ends, because the digest precedes the values in the list yet depends
  // on all of them.
  json values = json::array();
  for (const auto& entry : withNomolParams) {
    if (!entry.is_object()) break;  // the list ends at the first absent dictionary
    // An empty dictionary has no first value to read through begin(), so it is skipped without
    // ending the list.
    if (entry.empty()) continue;
    for (const auto& [key, value] : entry.items()) dictionary[key] = value;
    values.push_back(entry.begin().value());
  }
  json elements = json::array({"v1", digest(dictionary)});
  for (auto& value : values) elements.push_back(std::move(value));
  return ZQRNetworkManager::restGetRequestWithUrl(url, elements, modelClass, std::move(complete));
}

ZQRNetworkClient::Task ZQRNetworkClient::fetchCurrentProjectsPageStatePresenter(const Presenter& statePresenter,
                                                                               ZQRCompletion complete,
                                                                               const model::ZQRModelClass& modelClass) {
  return ZQRNetworkClientManager::restGetRequestWithUrl("api/app/selectedCurrentProject/", signedElements("v1", {}),
                                                        modelClass, statePresenter, std::move(complete));
}

ZQRNetworkClient::Task ZQRNetworkClient::fetchProjectCurrentDetail(const std::string& displayCode,
                                                                  const Presenter& statePresenter,
                                                                  ZQRCompletion complete,
                                                                  const model::ZQRModelClass& modelClass) {
  return ZQRNetworkClientManager::restGetRequestWithUrl("api/app/currentProjectPage/",
                                                        signedElements("v4", {{"displayCode", displayCode}}),
                                                        modelClass, statePresenter, std::move(complete));
}

ZQRNetworkClient::Task ZQRNetworkClient::fetchProjectInvestmentsPageWithProjectCode(
    const std::string& projectCode, const std::string& venderCode, int64_t pageNo, int64_t pageSize,
    const Presenter& statePresenter, ZQRCompletion complete, const model::ZQRModelClass& modelClass) {
  auto elements = signedElements("v1", {{"projectCode", projectCode},
                                        {"venderCode", venderCode},
                                        {"pageNo", pageNo},
                                        {"pageSize", pageSize}});
  // The facade accepts a null presenter and skips both of its calls, so page 1 reports through the
  // completion alone. Another page number, 0 included, passes the presenter on.
  return ZQRNetworkClientManager::restGetRequestWithUrl("api/app/projectInvestments/", elements, modelClass,
                                                        pageNo == 1 ? nullptr : statePresenter, std::move(complete));
}

ZQRNetworkClient::Task ZQRNetworkClient::fetchUserTracdingRecordWithPageNo(int64_t pageNo, int64_t pageSize,
                                                                          const Presenter& statePresenter,
                                                                          ZQRCompletion complete,
                                                                          const model::ZQRModelClass& modelClass) {
  auto elements =
      signedElements("v1", {{"token", token()}, {"type", "1"}, {"pageNo", pageNo}, {"pageSize", pageSize}});
  return ZQRNetworkClientManager::restGetRequestWithUrl("api/app/myOrdersPage/", elements, modelClass, statePresenter,
                                                        std::move(complete));
}

// The type argument does not fill the field named type: that is fixed to "4", and the argument is
// sent as orderShowStatus. The extra value sits before the page number, making seven elements
// where the shorter overload has six.
ZQRNetworkClient::Task ZQRNetworkClient::fetchUserTracdingRecordWithPageNo(int64_t pageNo, int64_t pageSize,
                                                                          const std::string& type,
                                                                          const Presenter& statePresenter,
                                                                          ZQRCompletion complete,
                                                                          const model::ZQRModelClass& modelClass) {
  auto elements = signedElements("v1", {{"token", token()},
                                        {"type", "4"},
                                        {"orderShowStatus", type},
                                        {"pageNo", pageNo},
                                        {"pageSize", pageSize}});
  return ZQRNetworkClientManager::restGetRequestWithUrl("api/app/myOrdersPage/", elements, modelClass, statePresenter,
                                                        std::move(complete));
}

void ZQRNetworkClient::addAppkeyToMuDic(nlohmann::json& dictionary) {
  // Setting a key on a null value would turn it into an object, and setting or erasing one on an
  // array throws, so both are left alone.
  if (!dictionary.is_object()) return;
  auto key = ZQRNetworkManager::makeAppKey(dictionary);
  // A missing key erases the field instead of writing the empty string digest() would give, so an
  // earlier appKey does not stay behind.
  if (key)
    dictionary["appKey"] = *key;
  else
    dictionary.erase("appKey");
}

ZQRNetworkClient::Task ZQRNetworkClient::postSetSafeCard(const std::string& cardId, ZQRCompletion complete) {
  json parameters = {{"version", "v1"}, {"token", token()}, {"cardId", cardId}};
  return ZQRNetworkManager::postRequestWithUrl("api/user/setSafeBankCard", parameters, true,
                                               model::ZQRModelClass::of<model::ZQRMinePostModel>("ZQRMinePostModel"),
                                               std::move(complete));
}

ZQRNetworkClient::Task ZQRNetworkClient::contentFeedbackWith(const std::string& content,
                                                            const Presenter& statePresenter, ZQRCompletion complete) {
  json parameters = {{"version", "v1"}, {"token", token()}, {"content", content}};
  return ZQRNetworkClientManager::getRequestWithUrl("api/content/feedback", parameters, true,
                                                    defaultModel("ZQRNetworkModel"), statePresenter,
                                                    std::move(complete));
}

// pageSize comes before pageNo in this signature, the reverse of the paged calls above. Both are
// int64_t, so swapped arguments would still compile.
ZQRNetworkClient::Task ZQRNetworkClient::fetchTradeRecordeWithProjectType(const std::string& projectType,
                                                                         int64_t pageSize, int64_t pageNo,
                                                                         ZQRCompletion complete,
                                                                         const model::ZQRModelClass& modelClass) {
  // Read once, so the token under the digest and the token sent are the same.
  const std::string tk = token();
  // The digest has its own two-field dictionary, so moving from page 1 to page 2 leaves appKey
  // unchanged.
  json parameters = {{"version", "v1"},
                     {"appKey", digest({{"version", "v1"}, {"token", tk}})},
                     {"token", tk},
                     {"pageSize", pageSize},
                     {"pageNo", pageNo},
                     {"projectType", projectType}};
  return ZQRNetworkManager::postRequestWithUrl("api/app/myOrdersPage/", parameters, false, modelClass,
                                               std::move(complete));
}

ZQRNetworkClient::Task ZQRNetworkClient::fetchRedemptionInfor(const std::string& orderCode,
                                                             const Presenter& statePresenter, ZQRCompletion complete,
                                                             const model::ZQRModelClass& modelClass) {
  json parameters = {{"version", "v1"}, {"token", token()}, {"orderCode", orderCode}};
  // C++17 evaluates the right side of an assignment first, so the digest covers version, token and
  // orderCode but not the appKey slot being created.
  parameters["appKey"] = digest(parameters);
  return ZQRNetworkClientManager::getRequestWithUrl("api/order/redemptionDetail", parameters, true, modelClass,
                                                    statePresenter, std::move(complete));
}

// Here token is the caller's argument and hides the token() helper of this file, so the session is
// not consulted. clientId is sent under the name gtClientId.
ZQRNetworkClient::Task ZQRNetworkClient::fetchQuorUserId(const std::string& quorUserId, const std::string& token,
                                                        const std::string& deviceToken, const std::string& clientId,
                                                        ZQRCompletion complete, const model::ZQRModelClass& modelClass) {
  json parameters = {{"version", "v1"},
                     {"quorUserId", quorUserId},
                     {"token", token},
                     {"deviceToken", deviceToken},
                     {"gtClientId", clientId}};
  // Has to follow the last field: one added later would be sent without being covered by the
  // digest.
  parameters["appKey"] = digest(parameters);
  return ZQRNetworkManager::getRequestWithUrl("foundation/message/addTokens", parameters, true, modelClass,
                                              std::move(complete));
}

ZQRNetworkClient::Task ZQRNetworkClient::fetchOpenBannerQuorUserId(const std::string& quorUserId,
                                                                  const std::string& token,
                                                                  const std::string& messageId,
                                                                  ZQRCompletion complete,
                                                                  const model::ZQRModelClass& modelClass) {
  json parameters = {{"version", "v1"}, {"quorUserId", quorUserId}, {"token", token}, {"messageId", messageId}};
  parameters["appKey"] = digest(parameters);
  return ZQRNetworkManager::getRequestWithUrl("foundation/message/status", parameters, true, modelClass,
                                              std::move(complete));
}

// Removal goes by the literal key, so its spelling must stay equal to the one the map was stored
// under.
void ZQRNetworkClient::removeAdressObject() { platform::UserDefaults::standard().removeObjectForKey("adress_object"); }

}  // namespace qf::network
