#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "model/ZQRModelMap.h"
#include "model/ZQRNetworkModel.h"

namespace qf::home {

// What the server would say when no section has products; kept with the
// page model, not shown.
class ZQRHomePageAllEmptyHintModel : public model::ZQRNetworkModel {
 public:
  std::string className;
  std::string hint;

 protected:
  void describe(model::ZQRModelMap& map) override;
};

}  // namespace qf::home
