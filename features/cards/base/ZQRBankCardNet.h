#pragma once

#include <memory>
#include <string>

#include "network/ZQRNetworkManager.h"

namespace qf::cards {

// Requests of the bank-card pages.
class ZQRBankCardNet {
 public:
  ZQRBankCardNet() = delete;

  // Sends the SMS code that authorises binding a card to the given phone.
  static std::shared_ptr<network::ZQRNetworkTask> postShortMessageCodeBeforeBankCardRelationToTelePhone(
      const std::string& telephone, network::ZQRCompletion complete);
};

}  // namespace qf::cards
