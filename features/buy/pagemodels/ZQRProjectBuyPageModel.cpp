/*
 * Maps the confirmation step's reply: the product is one nested model, the contracts and
 * promotions are lists.
 */
#include "features/buy/pagemodels/ZQRProjectBuyPageModel.h"

namespace qf::buy {

void ZQRProjectBuyPageModel::describe(model::ZQRModelMap& map) {
  ZQRNetworkModel::describe(map);
  map.beginClass();
  map.model("projectVo", projectVo);
  map.models("projectContracts", projectContracts);
  map.models("promotions", promotions);
}

}  // namespace qf::buy
