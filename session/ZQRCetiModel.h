#pragma once

#include <nlohmann/json.hpp>

#include "features/cards/base/ZQRCardBindModel.h"
#include "model/ZQRModelMap.h"

namespace qf::session {

// The reply of the certification with card binding; `ldResult` is what the
// page hands on to its opener.
class ZQRCetiModel : public cards::ZQRCardBindModel {
 public:
  nlohmann::json ldResult;

 protected:
  void describe(model::ZQRModelMap& map) override {
    ZQRCardBindModel::describe(map);
    map.beginClass();
    map.field("ldResult", ldResult);
  }
};

}  // namespace qf::session
