/*
 * Describes the base model's mapping, then begins a class without properties.
 */
#include "web/chat/ZQRChatModel.h"

#include "model/ZQRModelMap.h"

namespace qf::web::chat {

void ZQRChatModel::describe(model::ZQRModelMap& map) {
  ZQRNetworkModel::describe(map);
  map.beginClass();
}

}  // namespace qf::web::chat
