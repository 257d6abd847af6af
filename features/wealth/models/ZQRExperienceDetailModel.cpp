/*
 * Maps an experience project to JSON, with the member name as key except for one field.
 */
#include "features/wealth/models/ZQRExperienceDetailModel.h"

namespace qf::wealth {

void ZQRExperienceDetailModel::describe(model::ZQRModelMap& map) {
  ZQRNetworkModel::describe(map);
  map.beginClass();
  map.field("projectCode", projectCode);
  map.field("venderCode", venderCode);
  map.field("name", name);
  map.field("annualRate", annualRate);
  map.field("period", period);
  map.field("startDate", startDate);
  map.field("minAmount", minAmount);
  map.field("securityLevel", securityLevel);
  // The third argument gives the JSON key where it differs from the member name.
  map.field("des", des, "description");
}

}  // namespace qf::wealth
