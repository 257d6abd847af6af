/*
 * Binds the keys of a current-deposit reply to the fields of the model. describe() lets the base
 * class list its keys first, then adds its own, choosing the binding by field type: plain field,
 * date, single nested model or list of models.
 */
#include "features/wealth/models/ZQRProjecCurrentModel.h"

namespace qf::wealth {

void ZQRProjecCurrentModel::describe(model::ZQRModelMap& map) {
  ZQRProjecBaseVoModel::describe(map);
  map.beginClass();
  map.date("startTime", startTime);
  map.date("nowTime", nowTime);
  map.date("endTime", endTime);
  map.field("maxPurchaseAmount", maxPurchaseAmount);
  map.field("riskRankDesc", riskRankDesc);
  map.field("minAnnualRate", minAnnualRate);
  map.field("maxAnnualRate", maxAnnualRate);
  map.field("min10kIncome", min10kIncome);
  map.field("max10kIncome", max10kIncome);
  map.field("stepAmount", stepAmount);
  map.field("bearingBase", bearingBase);
  map.field("minLast7AnnualRate", minLast7AnnualRate);
  map.field("maxLast7AnnualRate", maxLast7AnnualRate);
  // This list and the next share one element type, so only the key tells the holding-day steps
  // from the daily benchmark points.
  map.models("annualRates", annualRates);
  map.models("baseAnnualRates", baseAnnualRates);
  map.field("minYBaseAnnualRates", minYBaseAnnualRates);
  map.field("maxYBaseAnnualRates", maxYBaseAnnualRates);
  map.models("projectContracts", projectContracts);
  map.field("deduceExplain", deduceExplain);
  map.field("safeCardType", safeCardType);
  map.model("compareYield", compareYield);
  map.models("promotions", promotions);
}

}  // namespace qf::wealth
