#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "features/wealth/models/ZQRProjectModel.h"
#include "model/ZQRModelMap.h"
#include "model/ZQRNetworkModel.h"

namespace qf::home {

// One product section of the Home tab: its title, how many products the
// server holds for it, and those listed here.
class ZQRHomePageSingleClassModel : public model::ZQRNetworkModel {
 public:
  std::optional<int64_t> classType;
  std::string className;
  std::string hint;
  std::optional<int64_t> totalCount;
  std::optional<std::vector<std::optional<wealth::ZQRProjectModel>>> productList;

 protected:
  void describe(model::ZQRModelMap& map) override;
};

}  // namespace qf::home
