/*
 * Maps the fields that product models share and derives display words and flags from them. The
 * derived values are not stored: each call works them out from the current riskRank or
 * productProperties.
 */
#include "features/wealth/models/ZQRProjecBaseVoModel.h"

#include "foundation/NSStringProductPropertiesType.h"

namespace qf::wealth {

void ZQRProjecBaseVoModel::describe(model::ZQRModelMap& map) {
  // The base here is the network error model, so its fields are mapped along with the product's.
  ZQRNetworkErrorModel::describe(map);
  map.beginClass();
  map.field("projectCode", projectCode);
  map.field("displayCode", displayCode);
  map.field("displayName", displayName);
  map.field("venderCode", venderCode);
  map.field("totalAmount", totalAmount);
  map.field("totalStock", totalStock);
  map.field("projectName", projectName);
  map.field("period", period);
  map.field("minPurchaseAmount", minPurchaseAmount);
  map.field("maxCanInvestAmount", maxCanInvestAmount);
  map.field("riskRank", riskRank);
  map.field("riskFlag", riskFlag);
  map.field("projectState", projectState);
  map.field("userAnnualRate", userAnnualRate);
  map.field("productProperties", productProperties);
  map.field("projectRepaymentPlanType", projectRepaymentPlanType);
  map.field("usableStock", usableStock);
  map.field("buyFlag", buyFlag);
  map.field("desc", desc);
}

// Gives no word for an unknown level, which leaves the fallback to the caller.
std::optional<std::string> ZQRProjecBaseVoModel::riskLevelName(int64_t level) {
  switch (level) {
    case 1:
    case 2:
      return "低";
    case 3:
      return "中";
    case 4:
    case 5:
      return "高";
    default:
      return std::nullopt;
  }
}

std::optional<std::string> ZQRProjecBaseVoModel::riskRankDescribe() const {
  if (!riskRank) return std::nullopt;
  // Rank 4 gives "高", while 7 has no word and gives "7". Zero is a rank like any other and gives
  // "0"; an absent rank has already returned above.
  return riskLevelName(*riskRank).value_or(std::to_string(*riskRank));
}

// This and the next three read the same productProperties text, so they follow any change to it.
bool ZQRProjecBaseVoModel::isNewUser() const { return foundation::isNewUser(productProperties); }
bool ZQRProjecBaseVoModel::isStaff() const { return foundation::isStaff(productProperties); }
bool ZQRProjecBaseVoModel::isTransfer() const { return foundation::isTransfer(productProperties); }
bool ZQRProjecBaseVoModel::isNewCurrent() const { return foundation::isNewCurrent(productProperties); }

}  // namespace qf::wealth
