/*
 * Maps a redemption's reply: the result stays text, while both times use the map's date
 * conversion.
 */
#include "features/holdings/net/ZQRorderRedeemModel.h"

namespace qf::holdings {

void ZQRorderRedeemModel::describe(model::ZQRModelMap& map) {
  model::ZQRNetworkModel::describe(map);
  map.beginClass();
  map.field("result", result);
  map.date("nowTime", nowTime);
  map.date("effectTime", effectTime);
}

}  // namespace qf::holdings
