/*
 * Builds the parameters of the account-security requests and hands them to the network manager
 * with the model class for the reply. The trade-password calls start from one shared base, and
 * first setting, change and reset go on through a common builder to the same address, told apart
 * by setupType. Token, device text and password switch are read anew for each request, so nothing
 * is kept between calls. Only the password verification passes its reply through a filter before
 * the model reads it.
 */
#include "session/ZQRUserSafeNet.h"

#include "features/cards/base/PostBindCardParam.h"
#include "foundation/ZQRNetworkValueText.h"
#include "model/ZQRMinePostModel.h"
#include "network/SessionSource.h"
#include "platform/partners/SecurePasswordField.h"
#include "session/CheckObject.h"
#include "session/ZQRCetiModel.h"
#include "session/ZQRCheckTradePwdModel.h"
#include "session/ZQRPassWordFactor.h"
#include "shell/services/ZQRConstant.h"
#include "shell/services/ZQR_FMDeviceManager.h"

namespace qf::session {

using model::ZQRModelClass;
using network::ZQRNetworkManager;
using nlohmann::json;

namespace {

std::string token() { return network::sessionSource().ssoToken(); }
std::string blackBox() { return shell::ZQR_FMDeviceManager::getDeviceInfoStr(); }

// version, token and the two password keys every trade-password request carries.
json passwordBase() {
  // The switch belongs in the shared base so that a request carrying a password also says which
  // input mode it came from.
  return json{{"version", "v1"},
              {"token", token()},
              {"accessChannel", "SDK"},
              {"pwdParamSwitch", ZQRUserSafeNet::pwdParamSwitch()}};
}

// Adds to the caller's object in place, so it has to run before the parameters are handed over.
void addDevice(json& parameters) {
  parameters["platform"] = "1";
  parameters["blackBox"] = blackBox();
}

// The three uses of "api/pay/setupTradePassword": 1 first setting, 2 change, 3 reset.
json setupParameters(const std::string& passWord, int setupType, bool withDevice) {
  // The password goes in as given; nothing here checks its length or hashes it.
  json parameters = passwordBase();
  if (withDevice) addDevice(parameters);
  parameters["tradePassWord"] = passWord;
  parameters["setupType"] = setupType;
  return parameters;
}

void postSetup(json parameters, bool sign, ZQRUserSafeNet::Completion complete) {
  ZQRNetworkManager::postRequestWithUrl("api/pay/setupTradePassword", parameters, sign,
                                        ZQRModelClass::of<model::ZQRMinePostModel>(), std::move(complete));
}

}  // namespace

// Both conditions are asked again on each call, so turning the switch off, or having no component
// installed, changes the very next request.
bool ZQRUserSafeNet::secureMode() {
  return shell::ZQRConstant::share()->bool_safe() && platform::partners::SecurePasswordField::installed() != nullptr;
}

std::string ZQRUserSafeNet::pwdParamSwitch() { return secureMode() ? kSecuritySwitch : ""; }

void ZQRUserSafeNet::postCertificationWithParam(const cards::PostBindCardParam& param, Completion complete) {
  // The list becomes a JSON object only while its entries are pairs that start with a string; one
  // entry of another shape would turn the whole into an array.
  json parameters{{"version", "v1"},          {"token", token()},
                  {"userName", param.userName}, {"cardId", param.cardId},
                  {"bankCardNo", param.bankCardNo}, {"mobile", param.telephone},
                  {"messageCode", param.messageCode}};
  addDevice(parameters);
  // A null value leaves the key out altogether instead of sending "activityInfo": null.
  if (!param.param.is_null()) parameters["activityInfo"] = param.param;
  ZQRNetworkManager::postRequestWithUrl("api/user/certAndBind", parameters, true, ZQRModelClass::of<ZQRCetiModel>(),
                                        std::move(complete));
}

void ZQRUserSafeNet::fetchShortMessageCodeToChangeTradePassWord(Completion complete) {
  json parameters{{"version", "v1"}, {"token", token()}, {"template", "SET_PAYPASSWD"}};
  addDevice(parameters);
  ZQRNetworkManager::postRequestWithUrl("api/pay/sendMessageCode", parameters, true,
                                        ZQRModelClass::of<model::ZQRMinePostModel>(), std::move(complete));
}

void ZQRUserSafeNet::fetchPassWordFactorWithComplete(Completion complete) {
  ZQRNetworkManager::getRequestWithUrl("api/pay/passwordFactor", passwordBase(), false,
                                       ZQRModelClass::of<ZQRPassWordFactor>(), std::move(complete));
}

void ZQRUserSafeNet::postSetTradePassWordWithPassWord(const std::string& passWord, Completion complete) {
  // First setting goes out with neither device fields nor the sign flag; change and reset below
  // have both.
  postSetup(setupParameters(passWord, 1, false), false, std::move(complete));
}

void ZQRUserSafeNet::postChangeTradePassWordWithCheck(const CheckObject& check, Completion complete) {
  json parameters = setupParameters(check.passWord, 2, true);
  parameters["messageCode"] = check.messageCode;
  // A change proves the user by the old password together with the message code.
  parameters["originPassWord"] = check.originPass;
  postSetup(std::move(parameters), true, std::move(complete));
}

void ZQRUserSafeNet::postResetTradePassWordWithCheck(const CheckObject& check, Completion complete) {
  json parameters = setupParameters(check.passWord, 3, true);
  // A reset has no old password to show, so bank card, name and card id stand beside the message
  // code instead.
  parameters["messageCode"] = check.messageCode;
  parameters["bankCardNo"] = check.bankCardNo;
  parameters["userName"] = check.userName;
  parameters["cardId"] = check.cardId;
  postSetup(std::move(parameters), true, std::move(complete));
}

void ZQRUserSafeNet::fetchOriginTradePassWord(const std::string& passWord, Completion complete) {
  // This starts from the plain base and not from setupParameters, because a check must not carry a
  // setupType.
  json parameters = passwordBase();
  parameters["tradePassWord"] = passWord;
  parameters["identityType"] = "MOBILE";
  ZQRNetworkManager::getRequestWithUrl("api/pay/verifyTradePassword", parameters, true,
                                       ZQRModelClass::of<ZQRCheckTradePwdModel>(), verifyReplyFilter,
                                       std::move(complete));
}

void ZQRUserSafeNet::fetchToCheckUserWithCheck(const CheckObject& check, Completion complete) {
  json parameters{{"version", "v1"},
                  {"token", token()},
                  {"bankCardNo", check.bankCardNo},
                  {"userName", check.userName},
                  {"cardId", check.cardId}};
  ZQRNetworkManager::getRequestWithUrl("api/user/setupTradePasswordCertification", parameters, false,
                                       ZQRModelClass::of<model::ZQRMinePostModel>(), std::move(complete));
}

json ZQRUserSafeNet::verifyReplyFilter(const json& reply) {
  // Replies without an object under "data", such as a bare error reply, go to the model as they
  // came.
  if (!reply.is_object()) return reply;
  auto data = reply.find("data");
  if (data == reply.end() || !data->is_object()) return reply;
  json texts = json::object();
  for (const auto& [key, value] : data->items()) {
    // Only direct number and boolean values are converted; strings, nulls and nested values are
    // copied as they are. So {"result": 1, "count": 3} becomes {"result": 1, "count": "3"}. A new
    // field the model needs as a number has to be excepted here like "result".
    if (key != "result" && (value.is_number() || value.is_boolean()))
      texts[key] = foundation::valueText(value);
    else
      texts[key] = value;
  }
  // Working on a copy keeps the reply's other keys beside the rewritten "data".
  json filtered = reply;
  filtered["data"] = std::move(texts);
  return filtered;
}

}  // namespace qf::session
