#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "model/ZQRModelMap.h"
#include "model/ZQRNetworkModel.h"

namespace qf::holdings {

// One transfer record.
class ZQRTransferRecordListSingleModel : public model::ZQRNetworkModel {
 public:
  std::string transferCode;
  std::string projectName;
  std::optional<int64_t> orderFeeAmount;  // fen
  std::string orderTime;  // as the server writes it
  std::optional<int64_t> orderStatus;
  std::optional<int64_t> isShowDetail;
  int64_t orderShowStatus = 0;  // 1 to 12, else 0

 protected:
  void describe(model::ZQRModelMap& map) override;
};

}  // namespace qf::holdings
