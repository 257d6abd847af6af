#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "model/ZQRModelMap.h"
#include "model/ZQRNetworkModel.h"

namespace qf::home {

// A shortcut tile of the Discover tab: 1 newbie area, 2 risk test, 3 invite
// friends; its title also names the page it opens.
class ZQRFinderTopItemModel : public model::ZQRNetworkModel {
 public:
  std::optional<int64_t> type;
  std::string title;

  // The type as an integer, 0 when absent.
  int64_t parseType() const { return type.value_or(0); }
 protected:
  void describe(model::ZQRModelMap& map) override;
};

}  // namespace qf::home
