/*
 * Maps the start-up reply onto its members: the time as a plain field, the other three as nested
 * models.
 */
#include "shell/startup/ZQRGeneralDataModel.h"

#include "model/ZQRModelMap.h"

namespace qf::shell {

void ZQRGeneralDataModel::describe(model::ZQRModelMap& map) {
  ZQRNetworkModel::describe(map);
  map.beginClass();
  map.field("nowTime", nowTime_);
  map.model("payBasicParams", payBasicParams_);
  map.model("versionCheck", versionCheck_);
  map.model("hotfixPatch", hotfixPatch);
}

}  // namespace qf::shell
