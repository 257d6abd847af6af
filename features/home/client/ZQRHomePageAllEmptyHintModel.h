#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "network/ZQRModelMap.h"
#include "network/ZQRNetworkModel.h"

namespace qf::home {

// What the server would say when no section has products; kept with the
// page model, not shown.
class ZQRHomePageAllEmptyHintModel : public network::ZQRNetworkModel {
 public:
  std::string className;
  std::string hint;

 protected:
  void describe(network::ZQRModelMap& map) override;
};

}  // namespace qf::home
