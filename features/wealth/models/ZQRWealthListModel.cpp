/*
 * Maps the wealth list reply. Sections are nested models that hold nested products, so one
 * initWithDictionary() call fills the whole tree.
 */
#include "features/wealth/models/ZQRWealthListModel.h"

namespace qf::wealth {

void ZQRWealthListModel::describe(model::ZQRModelMap& map) {
  ZQRNetworkModel::describe(map);
  map.beginClass();
  map.models("productClassList", productClassList);
}

// The sample covers the main row shapes. The fixed-term section states 5 products but holds 2
// entries, which is the case for a "more" row, and its second entry is an image card with just
// `isEmpty` and `backgroundUrl`. The current deposit has no `startTime` or `riskRank`, so
// projectSales() gives true and getRiskDesc() gives "低". The JSON is built once, while each call
// returns a new model.
std::shared_ptr<ZQRWealthListModel> ZQRWealthListModel::modelByTest() {
  static const nlohmann::json sample = {
      {"productClassList",
       {{{"classType", 1},
         {"className", "精选"},
         {"totalCount", 1},
         {"productList",
          {{{"displayCode", "T0001"}, {"displayName", "新手专享 30天"}, {"venderCode", "V01"}, {"projectType", 1},
            {"period", 30}, {"minPurchaseAmount", 100000}, {"userAnnualRate", "8.5"}, {"buyFlag", 1},
            {"usableStock", 500000000}, {"totalStock", 1000000000}, {"riskRank", 2}, {"bearingBase", 2},
            {"nowTime", "2017-03-05 08:00:00"}, {"startTime", "2017-03-01 10:00:00"}, {"activityName", "新手"}}}}},
        {{"classType", 3},
         {"className", "活期"},
         {"totalCount", 1},
         {"productList",
          {{{"displayCode", "C0001"}, {"displayName", "珂垣活期"}, {"projectType", 4}, {"minPurchaseAmount", 100},
            {"minLast7AnnualRate", "4.1"}, {"maxLast7AnnualRate", "6.2"}, {"buyFlag", 1},
            {"productDesc", "随存随取"}}}}},
        {{"classType", 4},
         {"className", "定期"},
         {"totalCount", 5},
         {"productList",
          {{{"displayCode", "F0001"}, {"displayName", "稳盈 90天"}, {"venderCode", "V01"}, {"projectType", 1},
            {"period", 90}, {"minPurchaseAmount", 100000}, {"userAnnualRate", "9.0"}, {"buyFlag", 1},
            {"usableStock", 200000000}, {"totalStock", 800000000}, {"riskRank", 3}, {"bearingBase", 1}},
           {{"isEmpty", 1}, {"backgroundUrl", "https://example.invalid/card.png"}}}}}}}};
  auto model = std::make_shared<ZQRWealthListModel>();
  model->initWithDictionary(sample);
  return model;
}

}  // namespace qf::wealth
