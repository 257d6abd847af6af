/*
 * Binds a sub-account's fields to their JSON keys. The page's own fields are bound too; `MineItem`
 * uses them for the row's icon, position and separator.
 */
#include "features/mine/SubAccount.h"

namespace qf::mine {

void SubAccount::describe(model::ZQRModelMap& map) {
  model::ZQRNetworkModel::describe(map);
  map.beginClass();
  map.field("accountName", accountName);
  map.field("accountType", accountType);
  map.field("picUrl", picUrl);
  map.field("numberHint", numberHint);
  map.field("number", number);
  map.field("multipleCurrentProduct", multipleCurrentProduct);
  map.field("displayCode", displayCode);
  map.field("httpUrl", httpUrl);
  map.field("picFile", picFile);
  map.field("markIndex", markIndex);
  map.field("hasLine", hasLine);
}

}  // namespace qf::mine
