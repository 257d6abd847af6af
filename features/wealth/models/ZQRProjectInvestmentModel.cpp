/*
 * Maps one investor record, reading the creation time through the date binding and the other three
 * values as plain fields.
 */
#include "features/wealth/models/ZQRProjectInvestmentModel.h"

namespace qf::wealth {

void ZQRProjectInvestmentModel::describe(model::ZQRModelMap& map) {
  ZQRNetworkModel::describe(map);
  map.beginClass();
  map.field("quorUserId", quorUserId);
  map.field("realUserName", realUserName);
  map.date("createTime", createTime);
  map.field("investmentAmount", investmentAmount);
}

}  // namespace qf::wealth
