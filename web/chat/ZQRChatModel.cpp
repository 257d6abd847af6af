#include "web/chat/ZQRChatModel.h"

#include "network/ZQRModelMap.h"

namespace qf::web::chat {

void ZQRChatModel::describe(network::ZQRModelMap& map) {
  ZQRNetworkModel::describe(map);
  map.beginClass();
}

}  // namespace qf::web::chat
