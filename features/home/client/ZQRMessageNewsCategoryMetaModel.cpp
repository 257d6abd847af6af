/*
 * Maps a news category's id and name by key, after the base class's own mapping.
 */
#include "features/home/client/ZQRMessageNewsCategoryMetaModel.h"

namespace qf::home {

void ZQRMessageNewsCategoryMetaModel::describe(model::ZQRModelMap& map) {
  ZQRNetworkModel::describe(map);
  map.beginClass();
  map.field("categoryId", categoryId);
  map.field("categoryName", categoryName);
}

}  // namespace qf::home
