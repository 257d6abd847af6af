/*
 * Binds the three footer texts to JSON keys of the same names, after the base model's fields.
 */
#include "features/home/client/ZQRSaftyInfoModel.h"

namespace qf::home {

void ZQRSaftyInfoModel::describe(model::ZQRModelMap& map) {
  ZQRNetworkModel::describe(map);
  map.beginClass();
  map.field("mainTitle", mainTitle);
  map.field("subTitle", subTitle);
  map.field("content", content);
}

}  // namespace qf::home
