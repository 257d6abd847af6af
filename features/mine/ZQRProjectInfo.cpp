/*
 * Binds the product's reply keys to its members after the base class's. The yield and both dates
 * stay as text, so adding a percent sign or cutting off the time is left to the display code.
 */
#include "features/mine/ZQRProjectInfo.h"

namespace qf::mine {

void ZQRProjectInfo::describe(model::ZQRModelMap& map) {
  model::ZQRNetworkModel::describe(map);
  map.beginClass();
  map.field("projectCode", projectCode);
  map.field("projectName", projectName);
  map.field("projectType", projectType);
  map.field("projectStatus", projectStatus);
  map.field("projectShowStatus", projectShowStatus);
  map.field("projectShowStatusName", projectShowStatusName);
  map.field("projectShowColor", projectShowColor);
  map.field("expectYield", expectYield);
  map.field("dateOfValue", dateOfValue);
  map.field("maturityDate", maturityDate);
}

}  // namespace qf::mine
