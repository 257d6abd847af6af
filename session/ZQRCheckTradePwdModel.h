#pragma once

#include <string>

#include "model/ZQRModelMap.h"
#include "model/ZQRNetworkModel.h"

namespace qf::session {

// The reply of a trade-password verification. "4011" in `code` means the
// password is locked for `remianMinute` minutes; otherwise a refusal leaves
// `remainNum` attempts.
class ZQRCheckTradePwdModel : public model::ZQRNetworkModel {
 public:
  static constexpr const char* kLockedCode = "4011";

  bool result = false;
  std::string code;
  std::string message;
  std::string remainNum;
  std::string remianMinute;
  std::string allNum;

 protected:
  void describe(model::ZQRModelMap& map) override {
    ZQRNetworkModel::describe(map);
    map.beginClass();
    map.field("result", result);
    map.field("code", code);
    map.field("message", message);
    map.field("remainNum", remainNum);
    map.field("remianMinute", remianMinute);
    map.field("allNum", allNum);
  }
};

}  // namespace qf::session
