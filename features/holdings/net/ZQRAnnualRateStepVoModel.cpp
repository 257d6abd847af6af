/*
 * Maps the rate step's members to JSON keys of the same names, after the base class has described
 * its own; isAddCover is the one member that cannot be unset.
 */
#include "features/holdings/net/ZQRAnnualRateStepVoModel.h"

namespace qf::holdings {

void ZQRAnnualRateStepVoModel::describe(model::ZQRModelMap& map) {
  model::ZQRNetworkModel::describe(map);
  map.beginClass();
  map.field("daysStart", daysStart);
  map.field("daysEnd", daysEnd);
  map.field("currentAnnualRate", currentAnnualRate);
  map.field("proceeds", proceeds);
  map.field("currentAmount", currentAmount);
  map.field("lockupPeriodFlag", lockupPeriodFlag);
  map.field("lockupPeriodDays", lockupPeriodDays);
  map.field("isAddCover", isAddCover);
}

}  // namespace qf::holdings
