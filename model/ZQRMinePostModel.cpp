/*
 * Maps an action's reply; the sample's 1 reads as true, and without a message message() gives its
 * fallback text.
 */
#include "model/ZQRMinePostModel.h"

namespace qf::model {

void ZQRMinePostModel::describe(ZQRModelMap& map) {
  ZQRNetworkModel::describe(map);
  map.beginClass();
  map.field("result", result);
  map.field("message", message_);
}

std::shared_ptr<ZQRMinePostModel> ZQRMinePostModel::modelByTest() {
  auto model = std::make_shared<ZQRMinePostModel>();
  model->initWithDictionary({{"result", 1}});
  return model;
}

}  // namespace qf::model
