#pragma once

#include "model/ZQRNetworkModel.h"

namespace qf::web::chat {

// Base of the chat's models. The chat fills its models key by key, never
// through a reply mapping, so the base adds no property of its own.
class ZQRChatModel : public model::ZQRNetworkModel {
 protected:
  void describe(model::ZQRModelMap& map) override;
};

}  // namespace qf::web::chat
