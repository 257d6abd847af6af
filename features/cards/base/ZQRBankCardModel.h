#pragma once

#include <memory>
#include <optional>
#include <string>

#include "network/ZQRModelMap.h"
#include "network/ZQRNetworkModel.h"
#include "platform/ui/Image.h"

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
  std::optional<std::string> bankName;
  // Picks the bank's icon ("ICBC").
  std::optional<std::string> bankCode;
  // Limit of one payment in fen as decimal digits; empty or absent: none.
  std::optional<std::string> singleLimit;
  // The card's identity at the pay service.
  std::optional<std::string> payCardId;

  // The single-payment limit when it is a non-empty digit string; anything
  // else counts as no limit.
  std::optional<std::string> singleLimitFen() const;
  // The bank's icon, "Wallet.bundle/<bankCode>"; none when there is no such image.
  std::shared_ptr<uikit::Image> bankImage() const;

 protected:
  void describe(network::ZQRModelMap& map) override;
};

}  // namespace qf::cards
