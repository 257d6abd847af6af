/*
 * Maps a product item and answers two questions from its fields, the risk text and whether the
 * sale has begun. ZQRSingleProductModel::describe() runs this mapping too, so a key added here
 * also reaches the wealth list's rows.
 */
#include "features/wealth/models/ZQRProjectModel.h"

namespace qf::wealth {

void ZQRProjectModel::describe(model::ZQRModelMap& map) {
  ZQRNetworkModel::describe(map);
  map.beginClass();
  map.field("isEmpty", isEmpty);
  map.field("displayCode", displayCode);
  map.field("displayName", displayName);
  map.field("venderCode", venderCode);
  map.field("isTransfer", isTransfer);
  map.field("projectType", projectType);
  map.field("period", period);
  map.field("minPurchaseAmount", minPurchaseAmount);
  map.field("userAnnualRate", userAnnualRate);
  map.field("minLast7AnnualRate", minLast7AnnualRate);
  map.field("maxLast7AnnualRate", maxLast7AnnualRate);
  map.field("buyFlag", buyFlag);
  map.field("usableStock", usableStock);
  map.field("totalStock", totalStock);
  map.field("riskRank", riskRank);
  map.field("bearingBase", bearingBase);
  map.date("nowTime", nowTime);
  map.date("startTime", startTime);
  map.field("httpUrl", httpUrl);
  map.field("nativeUrl", nativeUrl);
  map.field("activityName", activityName);
  map.field("backgroundUrl", backgroundUrl);
  map.field("productDesc", productDesc);
}

// An empty optional equals no number, so a missing rank fails both tests and reaches the last
// return, as 1 and 2 do.
std::string ZQRProjectModel::getRiskDesc() const {
  if (riskRank == 4 || riskRank == 5) return "高";
  if (riskRank == 3) return "中";
  return "低";
}

// `nowTime` is tested before it is dereferenced. The comparison is strict, so a start equal to the
// server's time still counts as not begun.
bool ZQRProjectModel::projectSales() const {
  if (!startTime) return true;
  // Without the server's time nothing says the sale has begun.
  return nowTime && *startTime < *nowTime;
}

}  // namespace qf::wealth
