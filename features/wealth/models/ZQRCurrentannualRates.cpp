/*
 * Maps one rate point; the date goes through the map's date reader because its member is no text.
 */
#include "features/wealth/models/ZQRCurrentannualRates.h"

namespace qf::wealth {

void ZQRCurrentannualRates::describe(model::ZQRModelMap& map) {
  ZQRNetworkModel::describe(map);
  map.beginClass();
  map.field("daysStart", daysStart);
  map.field("daysEnd", daysEnd);
  map.field("annualRate", annualRate);
  map.date("date", date);
  map.field("baseAnnualRate", baseAnnualRate);
}

}  // namespace qf::wealth
