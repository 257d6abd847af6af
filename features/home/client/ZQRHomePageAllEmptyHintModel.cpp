/*
 * Maps the empty-page hint's two texts, after the base class's own mapping.
 */
#include "features/home/client/ZQRHomePageAllEmptyHintModel.h"

namespace qf::home {

void ZQRHomePageAllEmptyHintModel::describe(model::ZQRModelMap& map) {
  ZQRNetworkModel::describe(map);
  map.beginClass();
  map.field("className", className);
  map.field("hint", hint);
}

}  // namespace qf::home
