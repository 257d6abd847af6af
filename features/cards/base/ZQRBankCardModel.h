#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "network/ZQRModelMap.h"
#include "network/ZQRNetworkModel.h"

namespace qf::cards {

// One of the user's bank cards as the backend describes it.
class ZQRBankCardModel : public network::ZQRNetworkModel {
 public:
  // The last four digits of the card number.
  std::optional<std::string> lastNo;
  // The card number with all but a few digits masked.
  std::optional<std::string> bankCardNoMask;
  // The phone number registered with the bank.
  std::optional<std::string> mobile;
  // The card's record id on the server (JSON "id").
  std::optional<int64_t> bankCardId;

 protected:
  void describe(network::ZQRModelMap& map) override;
};

}  // namespace qf::cards
