#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "features/holdings/net/ZQRTransferContactModel.h"
#include "model/ZQRModelMap.h"
#include "model/ZQRNetworkModel.h"

namespace qf::holdings {

// One claim offered for transfer, in full.
class ZQRTransferDetailModel : public model::ZQRNetworkModel {
 public:
  std::string displayCode;
  std::string venderCode;
  std::string projectCode;
  std::string transferCode;
  std::string name;
  std::string yield;
  std::optional<int64_t> leftDays;
  std::optional<int64_t> corpusMoney;  // fen, the principal
  std::optional<int64_t> proceeds;  // fen
  std::string projectExpected;  // fen as integer text
  std::optional<int64_t> transMoney;  // fen, what the buyer pays
  std::optional<int64_t> transAgainCond;  // days
  std::optional<int64_t> leftTransferDate;  // milliseconds
  std::optional<int64_t> riskBank;
  std::optional<std::vector<ZQRTransferContactModel>> contactList;

 protected:
  void describe(model::ZQRModelMap& map) override;
};

}  // namespace qf::holdings
