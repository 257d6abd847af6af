/*
 * Maps a holdings reply into account totals and a page of orders, and gives three of the totals as
 * display text through one shared helper.
 */
#include "features/mine/ZQRRegularModel.h"

#include "network/NSNumberCommon.h"
#include "network/NSStringCommon.h"

namespace qf::mine {

void ZQRRegularModel::describe(model::ZQRModelMap& map) {
  model::ZQRNetworkModel::describe(map);
  map.beginClass();
  map.model("subAccountInfoVo", subAccountInfoVo);
  map.model("page", page);
}

namespace {

// The member pointer selects which total to read, so the getters differ in that argument alone.
std::string regularMoneyText(const std::optional<ZQRSubAccountModel>& account,
                             std::optional<int64_t> ZQRSubAccountModel::*figure) {
  // The account must be tested before its figure is read. A missing figure gives an empty text,
  // while a real zero is still formatted.
  if (!account || !((*account).*figure)) return {};
  return network::moneyFormatPointChange(network::numberStringValue(*((*account).*figure)));
}

}  // namespace

std::string ZQRRegularModel::getAssets() const { return regularMoneyText(subAccountInfoVo, &ZQRSubAccountModel::assets); }
std::string ZQRRegularModel::getTotalIncome() const {
  return regularMoneyText(subAccountInfoVo, &ZQRSubAccountModel::totalIncome);
}
std::string ZQRRegularModel::getProceeds() const {
  return regularMoneyText(subAccountInfoVo, &ZQRSubAccountModel::proceeds);
}

}  // namespace qf::mine
