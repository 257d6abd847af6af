/*
 * Adds the rows of transfer records to the paging base class, so a page's position and content
 * travel in one object.
 */
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "features/holdings/net/ZQRTransferRecordListSingleModel.h"
#include "model/ZQRModelMap.h"
#include "model/ZQRPageingModel.h"

namespace qf::holdings {

// One page of the user's transfer records.
class ZQRTransferRecordListModel : public model::ZQRPageingModel {
 public:
  // Unset differs from a page with no records; test before reading.
  std::optional<std::vector<ZQRTransferRecordListSingleModel>> dataList;

 protected:
  void describe(model::ZQRModelMap& map) override;
};

}  // namespace qf::holdings
