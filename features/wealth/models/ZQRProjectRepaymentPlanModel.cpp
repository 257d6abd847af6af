/*
 * Maps a repayment plan: two amounts as plain fields and the expiry through the date binding.
 */
#include "features/wealth/models/ZQRProjectRepaymentPlanModel.h"

namespace qf::wealth {

void ZQRProjectRepaymentPlanModel::describe(model::ZQRModelMap& map) {
  ZQRNetworkModel::describe(map);
  map.beginClass();
  map.field("financedAmount", financedAmount);
  map.field("income", income);
  map.date("dateOfExpiry", dateOfExpiry);
}

}  // namespace qf::wealth
