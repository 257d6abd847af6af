#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "network/ZQRModelMap.h"
#include "network/ZQRNetworkModel.h"

namespace qf::home {

// One news category of the Discover column.
class ZQRMessageNewsCategoryMetaModel : public network::ZQRNetworkModel {
 public:
  std::optional<int64_t> categoryId;
  std::string categoryName;

 protected:
  void describe(network::ZQRModelMap& map) override;
};

}  // namespace qf::home
