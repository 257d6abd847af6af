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
  // The bank's icon name, from its bank code.
  std::optional<std::string> bankImage;
  std::optional<std::string> bankName;
  // Fen as text; empty or absent when the card has no single-payment limit.
  std::optional<std::string> singleLimit;
  // The card's identity in the card chooser.
  std::optional<std::string> payCardId;

 protected:
  void describe(network::ZQRModelMap& map) override;
};

}  // namespace qf::cards
