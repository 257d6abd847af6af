/*
 * Adds the rows of offers to the paging base class, so one object carries both the page's position
 * and its content.
 */
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "features/holdings/net/ZQRSingleTransferModel.h"
#include "model/ZQRModelMap.h"
#include "model/ZQRPageingModel.h"

namespace qf::holdings {

// One page of claims offered for transfer.
class ZQRTransferListModel : public model::ZQRPageingModel {
 public:
  // Unset differs from a page with no rows; test before reading.
  std::optional<std::vector<ZQRSingleTransferModel>> dataList;

 protected:
  void describe(model::ZQRModelMap& map) override;
};

}  // namespace qf::holdings
