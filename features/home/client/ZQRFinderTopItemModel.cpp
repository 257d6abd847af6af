/*
 * Maps a shortcut tile's type and title, after the base class's own mapping.
 */
#include "features/home/client/ZQRFinderTopItemModel.h"

namespace qf::home {

void ZQRFinderTopItemModel::describe(model::ZQRModelMap& map) {
  ZQRNetworkModel::describe(map);
  map.beginClass();
  map.field("type", type);
  map.field("title", title);
}

}  // namespace qf::home
