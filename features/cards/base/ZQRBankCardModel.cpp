#include "features/cards/base/ZQRBankCardModel.h"

#include <cctype>

namespace qf::cards {

void ZQRBankCardModel::describe(network::ZQRModelMap& map) {
  ZQRNetworkModel::describe(map);
  map.beginClass();
  map.field("lastNo", lastNo);
  map.field("bankCardNoMask", bankCardNoMask);
  map.field("mobile", mobile);
  map.field("bankName", bankName);
  map.field("bankCode", bankCode);
  map.field("singleLimit", singleLimit);
  map.field("payCardId", payCardId);
}

std::optional<std::string> ZQRBankCardModel::singleLimitFen() const {
  if (!singleLimit || singleLimit->empty()) return std::nullopt;
  for (unsigned char c : *singleLimit) {
    if (!std::isdigit(c)) return std::nullopt;
  }
  return singleLimit;
}

std::shared_ptr<uikit::Image> ZQRBankCardModel::bankImage() const {
  if (!bankCode || bankCode->empty()) return nullptr;
  return uikit::Image::named("Wallet.bundle/" + *bankCode);
}

}  // namespace qf::cards
