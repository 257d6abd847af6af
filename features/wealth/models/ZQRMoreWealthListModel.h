/*
 * Declares a page of products on top of the paging model.
 */
#pragma once

#include <optional>
#include <vector>

#include "features/wealth/models/ZQRSingleProductModel.h"
#include "model/ZQRModelMap.h"
#include "model/ZQRPageingModel.h"

namespace qf::wealth {

// One page of the more-products list.
class ZQRMoreWealthListModel : public model::ZQRPageingModel {
 public:
  // Optional, so a page without a list differs from one whose list is empty.
  std::optional<std::vector<ZQRSingleProductModel>> dataList;

 protected:
  void describe(model::ZQRModelMap& map) override;
};

}  // namespace qf::wealth
