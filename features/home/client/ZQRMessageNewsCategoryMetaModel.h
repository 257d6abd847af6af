#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "model/ZQRModelMap.h"
#include "model/ZQRNetworkModel.h"

namespace qf::home {

// One news category of the Discover column.
class ZQRMessageNewsCategoryMetaModel : public model::ZQRNetworkModel {
 public:
  std::optional<int64_t> categoryId;
  std::string categoryName;

 protected:
  void describe(model::ZQRModelMap& map) override;
};

}  // namespace qf::home
