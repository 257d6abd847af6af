/*
 * Maps the news column's own fields and its list of categories, each read as a model of its own.
 */
#include "features/home/client/ZQRMessageNewsColumnMetaModel.h"

namespace qf::home {

void ZQRMessageNewsColumnMetaModel::describe(model::ZQRModelMap& map) {
  ZQRNetworkModel::describe(map);
  map.beginClass();
  map.field("columnId", columnId);
  map.field("columnName", columnName);
  map.field("defaultCategoryId", defaultCategoryId);
  map.models("messageNewsCategories", messageNewsCategories);
}

}  // namespace qf::home
