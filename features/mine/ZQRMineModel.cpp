/*
 * Maps the Mine reply onto its fields and takes the name to show from the shared session user, so
 * realUserName can change between two calls on the same model.
 */
#include "features/mine/ZQRMineModel.h"

#include "session/ZQRUserInfoCenter.h"
#include "session/ZQRUserInfoModel.h"

namespace qf::mine {

void ZQRMineModel::describe(model::ZQRModelMap& map) {
  model::ZQRNetworkModel::describe(map);
  map.beginClass();
  map.field("realUserName", sentRealUserName_);
  map.field("orderNum", orderNum);
  map.field("cardNumbers", cardNumbers);
  map.field("couponNumbers", couponNumbers);
  map.model("accountInfoModel", accountInfoModel, "accountInfoVo");
}

std::string ZQRMineModel::realUserName() const {
  auto user = session::ZQRUserInfoCenter::share()->userModel;
  // No user gives an empty name.
  if (!user) return {};
  std::string name = user->realUserName();
  return name.empty() ? user->phoneNumber() : name;
}

}  // namespace qf::mine
