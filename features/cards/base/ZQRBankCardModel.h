#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "model/ZQRModelMap.h"
#include "model/ZQRNetworkModel.h"

namespace qf::cards {

// One of the user's bank cards as the backend describes it.
class ZQRBankCardModel : public model::ZQRNetworkModel {
 public:
  // The card number as the server masks it; its last four characters are the
  // real last four digits.
  std::optional<std::string> bankCardNoMask;
  // "DEBIT" for a debit card; anything else is a credit card.
  std::optional<std::string> bankCardType;
  std::optional<std::string> bankName;
  // Picks the bank's icon and card style ("ICBC", say).
  std::optional<std::string> bankCode;
  // The card's record id on the server (JSON "id").
  std::optional<int64_t> bankCardId;
  // The choosers' selection mark.
  bool isSelected = false;
  // Daily payment limit, fen as text.
  std::optional<std::string> dayLimit;
  // Fen as text; empty or absent when the card has no single-payment limit.
  std::optional<std::string> singleLimit;
  // The card's identity at the pay service.
  std::optional<std::string> payCardId;
  // The phone number registered with the bank.
  std::optional<std::string> mobile;

  // The last four characters of a mask longer than three; else "".
  std::string lastNo() const;
  // "储蓄卡" for a debit card, else "信用卡".
  std::string cardTypeShow() const;
  // "Wallet.bundle/<bankCode>" when the bundle holds that image; else none.
  std::optional<std::string> bankImage() const;

  // The single-payment limit when it is a non-empty digit string; anything
  // else counts as no limit.
  std::optional<std::string> singleLimitFen() const;

 protected:
  void describe(model::ZQRModelMap& map) override;
};

}  // namespace qf::cards
