/*
 * Maps the user's three figures and turns them into display text, with one helper shared by all
 * three getters.
 */
#include "features/home/client/ZQRHomePageAssetsModel.h"

#include "network/NSStringCommon.h"

namespace qf::home {
namespace {

// Only an absent figure takes the fixed text; a present zero is formatted like the rest, and
// 123456 is passed on as "123456".
std::string assetsMoneyText(const std::optional<int64_t>& fen) {
  if (!fen) return "0.00";
  return network::moneyFormatPointChange(std::to_string(*fen));
}

}  // namespace

std::string ZQRHomePageAssetsModel::getAllAssetsString() const { return assetsMoneyText(assets); }
std::string ZQRHomePageAssetsModel::getProceedsString() const { return assetsMoneyText(proceeds); }
std::string ZQRHomePageAssetsModel::getTotalProceedsString() const { return assetsMoneyText(totalProceeds); }

// A negative total counts as having assets too.
bool ZQRHomePageAssetsModel::userHasAssets() const { return assets && *assets != 0; }

void ZQRHomePageAssetsModel::describe(model::ZQRModelMap& map) {
  ZQRNetworkModel::describe(map);
  map.beginClass();
  map.field("assets", assets);
  map.field("proceeds", proceeds);
  map.field("totalProceeds", totalProceeds);
}

}  // namespace qf::home
