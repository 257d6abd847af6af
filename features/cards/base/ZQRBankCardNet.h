#pragma once

#include <memory>
#include <string>

#include "network/ZQRNetworkClientManager.h"
#include "network/ZQRNetworkManager.h"

#include <cstdint>
#include <functional>
#include <optional>

#include "features/cards/base/ZQRBankCardModel.h"

namespace qf::cards {

// Requests of the bank-card pages.
class ZQRBankCardNet {
 public:
  ZQRBankCardNet() = delete;

  // Sends the SMS code that authorises binding a card to the given phone.
  static std::shared_ptr<network::ZQRNetworkTask> postShortMessageCodeBeforeBankCardRelationToTelePhone(
      const std::string& telephone, network::ZQRCompletion complete);

  // Lists the user's cards and hands one of them, picked at random, to the
  // closure; none when the list fails or is empty.
  static std::shared_ptr<network::ZQRNetworkTask> fetchDefaultBankCardModel(
      std::function<void(std::optional<ZQRBankCardModel> card)> block);
  // The user's certified card for a business type ("1" current deposit, "2"
  // fixed term); the completion gets the ZQRBankCardModel or the error model.
  static std::shared_ptr<network::ZQRNetworkTask> fetchUserDefaultBankCard(
      const std::string& busiType, const network::ZQRNetworkClientManager::Presenter& statePresenter,
      network::ZQRCompletion complete);

  // The picking source (uniform 32-bit values); none restores the platform's.
  static void setRandomSource(std::function<uint32_t()> source);
};

}  // namespace qf::cards
