#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "model/ZQRModelMap.h"
#include "model/ZQRNetworkModel.h"

namespace qf::mine {

// The debt-transfer figures of a fixed-term order.
class ZQRTransferInfo : public model::ZQRNetworkModel {
 public:
  std::optional<int64_t> isTransfer;
  std::optional<int64_t> transferFlag;
  std::optional<int64_t> transferCancelFlag;
  std::optional<int64_t> payReturnAmount;  // fen, paid back to the seller
  std::optional<int64_t> transAmount;  // fen
  std::optional<int64_t> transWorth;  // fen
  std::optional<int64_t> transFee;  // fen
  std::optional<int64_t> transCapital;  // fen
  std::optional<int64_t> transInterest;  // fen
  std::string transCreateTime;
  std::string transferEndDay;  // shown as sent
  std::optional<int64_t> transferCountdownDays;
  std::string transferCode;  // key of the transfer's contracts
  std::string transferDesc;

 protected:
  void describe(model::ZQRModelMap& map) override;
};

}  // namespace qf::mine
