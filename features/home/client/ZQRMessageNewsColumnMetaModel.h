#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "features/home/client/ZQRMessageNewsCategoryMetaModel.h"
#include "model/ZQRModelMap.h"
#include "model/ZQRNetworkModel.h"

namespace qf::home {

// The news column of the Discover tab and its categories in display order.
class ZQRMessageNewsColumnMetaModel : public model::ZQRNetworkModel {
 public:
  std::optional<int64_t> columnId;
  std::string columnName;
  std::optional<int64_t> defaultCategoryId;
  std::optional<std::vector<ZQRMessageNewsCategoryMetaModel>> messageNewsCategories;

 protected:
  void describe(model::ZQRModelMap& map) override;
};

}  // namespace qf::home
