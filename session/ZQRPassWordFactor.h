#pragma once

#include <string>

#include "model/ZQRModelMap.h"
#include "model/ZQRNetworkModel.h"

namespace qf::session {

// The factor the server issues for the secure keyboard.
class ZQRPassWordFactor : public model::ZQRNetworkModel {
 public:
  std::optional<std::string> result;

 protected:
  void describe(model::ZQRModelMap& map) override {
    ZQRNetworkModel::describe(map);
    map.beginClass();
    map.custom<std::optional<std::string>>(
        "result", result,
        [](const nlohmann::json& v) -> std::optional<std::optional<std::string>> {
          // Only a text is a factor; a number would be no certificate input.
          if (v.is_string()) return v.get<std::string>();
          return std::nullopt;
        },
        [](const std::optional<std::string>& v) { return v ? nlohmann::json(*v) : nlohmann::json(nullptr); });
  }
};

}  // namespace qf::session
