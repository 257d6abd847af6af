#include "features/cards/base/ZQRBankCardModel.h"

#include <cctype>
#include <vector>

#include "platform/runtime/Bundle.h"

namespace qf::cards {

void ZQRBankCardModel::describe(model::ZQRModelMap& map) {
  ZQRNetworkModel::describe(map);
  map.beginClass();
  map.field("bankCardNoMask", bankCardNoMask);
  map.field("bankCardType", bankCardType);
  map.field("bankName", bankName);
  map.field("bankCode", bankCode);
  // Listed under its JSON key: the card's dictionary (the wallet's preselected
  // card, the saved user) must read back into a card with its id.
  map.field("id", bankCardId);
  map.field("isSelected", isSelected);
  map.field("dayLimit", dayLimit);
  map.field("singleLimit", singleLimit);
  map.field("payCardId", payCardId);
  map.field("mobile", mobile);
}

std::string ZQRBankCardModel::lastNo() const {
  if (!bankCardNoMask) return "";
  // Counted in characters, not bytes: a mask may use a wide star.
  const std::string& mask = *bankCardNoMask;
  std::vector<size_t> starts;
  for (size_t i = 0; i < mask.size(); ++i) {
    if ((static_cast<unsigned char>(mask[i]) & 0xC0) != 0x80) starts.push_back(i);
  }
  if (starts.size() <= 3) return "";
  return mask.substr(starts[starts.size() - 4]);
}

std::string ZQRBankCardModel::cardTypeShow() const {
  return bankCardType == "DEBIT" ? "储蓄卡" : "信用卡";
}

std::optional<std::string> ZQRBankCardModel::bankImage() const {
  if (!bankCode || bankCode->empty() || bankCode->find('/') != std::string::npos) return std::nullopt;
  std::string name = "Wallet.bundle/" + *bankCode;
  if (!platform::Bundle::main().imageExists(name)) return std::nullopt;
  return name;
}

std::optional<std::string> ZQRBankCardModel::singleLimitFen() const {
  if (!singleLimit || singleLimit->empty()) return std::nullopt;
  for (unsigned char c : *singleLimit) {
    if (!std::isdigit(c)) return std::nullopt;
  }
  return singleLimit;
}

}  // namespace qf::cards
