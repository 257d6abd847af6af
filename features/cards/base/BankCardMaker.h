#pragma once

#include <cstddef>
#include <filesystem>
#include <map>
#include <memory>
#include <string>

#include "platform/ui/Color.h"

namespace qf::cards {

class BankCard;
class ZQRBankCardModel;

// Makes the card picture of a card record: colour by bank code, name from
// the app's bank-name resource, icon from "Wallet.bundle/<code>".
class BankCardMaker {
 public:
  static constexpr const char* kBankInfoResource = "Attachments/bankCardInfo";
  // The resource is a short list of banks; anything larger is not it.
  static constexpr std::size_t kMaxBankInfoBytes = 64 * 1024;

  // Reads the bank names; a missing or unreadable resource leaves none.
  BankCardMaker();

  static uikit::Color defaultColor() { return uikit::Color::rgb(242, 231, 231); }
  uikit::Color colorForCode(const std::string& code) const;

  std::shared_ptr<BankCard> getBankCardWithModel(const ZQRBankCardModel& model, double topOff) const;

  // A property list holding one dictionary of text values; empty when the
  // file is missing, too large, not such a list or declares entities.
  static std::map<std::string, std::string> readBankInfo(const std::filesystem::path& path);

  std::map<std::string, uikit::Color> bankColorDic;
  std::map<std::string, std::string> bankInfo;
};

}  // namespace qf::cards
