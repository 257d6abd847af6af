/*
 * Maps a fixed-term product's reply onto its fields and derives two values from them, the
 * repayment text and the days of the interest year. Both are worked out from the current field at
 * each call, so they follow a later change of `repayWay` or `bearingBase`.
 */
#include "features/wealth/models/ZQRProjectDetailModel.h"

#include "features/wealth/models/ProductValues.h"
#include "platform/runtime/Bundle.h"

namespace qf::wealth {

void ZQRProjectDetailModel::describe(model::ZQRModelMap& map) {
  ZQRProjecBaseVoModel::describe(map);
  map.beginClass();
  map.date("dateOfValue", dateOfValue);
  map.date("dateOfExpiry", dateOfExpiry);
  map.date("nowTime", nowTime);
  map.date("endTime", endTime);
  map.field("repayWay", repayWay);
  map.field("stepAmount", stepAmount);
  map.field("bearingBase", bearingBase);
  map.field("fishtLoad", fishtLoad);
  map.field("displayMaxPurchaseAmount", displayMaxPurchaseAmount);
  map.models("promotions", promotions);
}

// An absent mode becomes 0, which no case matches, so it takes the default branch like any number
// outside 1 to 4 and returns before the string table is asked.
std::string ZQRProjectDetailModel::repayWayDescribe() const {
  const char* key = nullptr;
  switch (repayWay.value_or(0)) {
    case 1:
      key = "section_invest_detail_cell_repay_mode_benxi";
      break;
    case 2:
      key = "section_invest_detail_cell_repay_mode_benjin";
      break;
    case 3:
      key = "section_invest_detail_cell_repay_mode_permonth";
      break;
    case 4:
      key = "section_invest_detail_cell_repay_mode_yici";
      break;
    default:
      return "";
  }
  return platform::Bundle::main().localizedString(key);
}

// ZQRSingleProductModel uses the same helper, so a list row and its detail page agree on the
// interest year for an equal `bearingBase`.
double ZQRProjectDetailModel::getBearing() const { return bearingDays(bearingBase); }

// The sample reply is built once, on the first call, but each call parses it into a new model that
// the caller may change. Its value and expiry dates lie 90 days apart (25 + 30 + 31 + 4), matching
// `period`; keep the three in step when editing.
std::shared_ptr<ZQRProjectDetailModel> ZQRProjectDetailModel::modelByTest() {
  static const nlohmann::json sample = {
      {"projectCode", "P0001"},         {"displayCode", "F0001"},
      {"displayName", "稳盈 90天 第1期"}, {"venderCode", "V01"},
      {"projectName", "稳盈"},           {"totalAmount", 800000000},
      {"totalStock", 800000000},        {"usableStock", 200000000},
      {"period", 90},                   {"minPurchaseAmount", 100000},
      {"maxCanInvestAmount", 50000000}, {"riskRank", 3},
      {"riskFlag", 1},                  {"userAnnualRate", "9.0"},
      {"productProperties", "100000"},  {"buyFlag", 1},
      {"desc", "到期一次还本付息"},       {"dateOfValue", "2017-03-06 00:00:00"},
      {"dateOfExpiry", "2017-06-04 00:00:00"}, {"nowTime", "2017-03-05 08:00:00"},
      {"endTime", "2017-03-10 23:59:59"}, {"repayWay", 4},
      {"stepAmount", 100000},           {"bearingBase", 2},
      {"displayMaxPurchaseAmount", 20000000}};
  auto model = std::make_shared<ZQRProjectDetailModel>();
  model->initWithDictionary(sample);
  return model;
}

}  // namespace qf::wealth
