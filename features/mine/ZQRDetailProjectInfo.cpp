/*
 * Maps the product's fields, each under a key equal to its member's name, after the base class has
 * described its own.
 */
#include "features/mine/ZQRDetailProjectInfo.h"

namespace qf::mine {

void ZQRDetailProjectInfo::describe(model::ZQRModelMap& map) {
  model::ZQRNetworkModel::describe(map);
  map.beginClass();
  map.field("projectCode", projectCode);
  map.field("venderCode", venderCode);
  map.field("projectName", projectName);
  map.field("projectType", projectType);
  map.field("expectYield", expectYield);
  map.field("dateOfValue", dateOfValue);
  map.field("maturityDate", maturityDate);
  map.field("repayWay", repayWay);
  map.field("financier", financier);
  map.field("desc", desc);
  // Contracts are nested models, so they go through models, not field.
  map.models("projectContracts", projectContracts);
}

}  // namespace qf::mine
