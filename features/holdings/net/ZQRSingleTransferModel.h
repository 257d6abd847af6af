#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "model/ZQRModelMap.h"
#include "model/ZQRNetworkModel.h"

namespace qf::holdings {

// One claim offered for transfer.
class ZQRSingleTransferModel : public model::ZQRNetworkModel {
 public:
  std::string transferCode;
  std::string name;
  std::string yield;  // percent without the sign
  std::optional<int64_t> leftDays;
  std::string transCond;
  std::optional<int64_t> transMoney;  // fen, the price
  std::optional<int64_t> quorUserId;
  std::optional<int64_t> originalMoney;  // fen, the principal
  std::optional<int64_t> proceeds;  // fen
  std::optional<int64_t> leftTransferDate;  // milliseconds

 protected:
  void describe(model::ZQRModelMap& map) override;
};

}  // namespace qf::holdings
