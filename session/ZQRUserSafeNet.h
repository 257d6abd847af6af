#pragma once

#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "network/ZQRNetworkManager.h"

namespace qf::cards {
struct PostBindCardParam;
}

namespace qf::session {

struct CheckObject;

// The account-security requests. Each builds its parameters at the moment
// of the call (token, device fingerprint, password switch) and starts one
// request; the completion gets what the request core delivers.
class ZQRUserSafeNet {
 public:
  ZQRUserSafeNet() = delete;

  static constexpr const char* kSecuritySwitch = "SECURITY";

  // Whether trade passwords come from the secure keyboard: the switch is on
  // and such a component is installed. The input's mode and the switch the
  // requests send both follow this one answer.
  static bool secureMode();
  // "SECURITY" in secure mode, else "".
  static std::string pwdParamSwitch();

  using Completion = network::ZQRCompletion;

  static void postCertificationWithParam(const cards::PostBindCardParam& param, Completion complete);
  static void fetchShortMessageCodeToChangeTradePassWord(Completion complete);
  static void fetchPassWordFactorWithComplete(Completion complete);
  static void postSetTradePassWordWithPassWord(const std::string& passWord, Completion complete);
  static void postChangeTradePassWordWithCheck(const CheckObject& check, Completion complete);
  static void postResetTradePassWordWithCheck(const CheckObject& check, Completion complete);
  static void fetchOriginTradePassWord(const std::string& passWord, Completion complete);
  static void fetchToCheckUserWithCheck(const CheckObject& check, Completion complete);

  // The verification's reply filter: every `data` value but `result`
  // becomes text (numbers and booleans in decimal), so the model reads
  // whatever JSON type the server chose. A `data` that is no object passes
  // unchanged.
  static nlohmann::json verifyReplyFilter(const nlohmann::json& reply);
};

}  // namespace qf::session
