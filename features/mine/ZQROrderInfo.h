#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "features/mine/ZQRProjectInfo.h"
#include "features/mine/ZQRRegularPromotion.h"
#include "features/mine/ZQRTeamInfo.h"
#include "features/mine/ZQRTransferInfo.h"
#include "model/ZQRModelMap.h"
#include "model/ZQRNetworkModel.h"

namespace qf::mine {

// One fixed-term order of the user.
class ZQROrderInfo : public model::ZQRNetworkModel {
 public:
  std::string orderCode;
  std::optional<int64_t> orderStatus;
  std::optional<int64_t> orderShowStatus;  // 7 to 10: debt-transfer states
  std::string orderShowStatusName;
  std::string orderShowColor;  // RRGGBB, optionally after "#" or "0X"
  std::optional<int64_t> orderFeeAmount;  // fen, invested
  std::optional<int64_t> proceeds;  // fen
  std::optional<int64_t> totalProceeds;  // fen, earned so far
  std::optional<int64_t> expectIncome;  // fen
  std::optional<int64_t> raiseIncome;  // fen, extra income
  std::string orderTime;
  std::optional<ZQRRegularPromotion> promotionInfo;
  std::optional<ZQRTransferInfo> transInfo;
  std::optional<ZQRProjectInfo> orderProjectInfo;
  std::optional<ZQRTeamInfo> team;

 protected:
  void describe(model::ZQRModelMap& map) override;
};

}  // namespace qf::mine
