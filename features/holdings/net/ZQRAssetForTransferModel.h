#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "features/buy/models/ZQRProjectContracts.h"
#include "features/holdings/net/ZQRFeeInfo.h"
#include "model/ZQRModelMap.h"
#include "model/ZQRNetworkModel.h"

namespace qf::holdings {

// The holding a user offers for transfer.
class ZQRAssetForTransferModel : public model::ZQRNetworkModel {
 public:
  std::string orderCode;
  std::string yield;
  std::optional<int64_t> leftDays;
  std::optional<int64_t> orderFeeAmount;  // fen, the principal
  std::optional<int64_t> proceeds;  // fen
  std::optional<ZQRFeeInfo> feeInfo;
  std::optional<int64_t> minMoney;  // fen, lowest bid
  std::optional<int64_t> maxMoney;  // fen, highest bid
  std::optional<std::vector<buy::ZQRProjectContracts>> contracts;

 protected:
  void describe(model::ZQRModelMap& map) override;
};

}  // namespace qf::holdings
