/*
 * Maps the user's holding in a current-deposit product and tells whether that product is of the
 * new kind, judging by the flags text the mapping filled in. Before a reply is mapped, the answer
 * is false.
 */
#include "features/holdings/net/ZQRcurrentDepositDetailModel.h"
#include "foundation/NSStringProductPropertiesType.h"

namespace qf::holdings {

void ZQRcurrentDepositDetailModel::describe(model::ZQRModelMap& map) {
  model::ZQRNetworkModel::describe(map);
  // Keep tradePassWord and inPutRedeemMoney off this list: maps also turn fields into JSON, and a
  // listed password would go out with them.
  map.beginClass();
  map.field("projectName", projectName);
  map.field("displayCode", displayCode);
  map.field("projectCode", projectCode);
  map.field("venderCode", venderCode);
  map.field("proceeds", proceeds);
  map.field("currentRedeemable", currentRedeemable);
  map.field("totalIncome", totalIncome);
  map.field("assets", assets);
  map.models("annualRateSteps", annualRateSteps);
  map.field("buyFlag", buyFlag);
  map.field("safeCardType", safeCardType);
  map.field("dailyCurrentRedeemable", dailyCurrentRedeemable);
  map.field("isRedeem", isRedeem);
  map.field("recordUrl", recordUrl);
  map.field("minRedeemable", minRedeemable);
  map.field("interestAmount", interestAmount);
  map.field("noInterestAmount", noInterestAmount);
  map.field("holdAmount", holdAmount);
  map.field("buyToConfirmAmount", buyToConfirmAmount);
  map.field("redeemToConfirmAmount", redeemToConfirmAmount);
  map.field("redeemToPayAmount", redeemToPayAmount);
  map.field("dealWithMoey", dealWithMoey);
  map.field("productProperties", productProperties);
  map.field("openFlag", openFlag);
}

}  // namespace qf::holdings

namespace qf::holdings {

// The presence test must come first: && stops there when the flags are absent, so the empty
// optional is not dereferenced. A present but empty text still goes to isNewCurrent.
bool ZQRcurrentDepositDetailModel::isNewCurrentProduct() const {
  return productProperties.has_value() && foundation::isNewCurrent(*productProperties);
}

}  // namespace qf::holdings
