/*
 * Turns a card record into a finished BankCard by looking up its bank code in two tables. The
 * constructor fills both, the colours from fixed groups and the names from the bundled property
 * list, so the file is read once per maker and not per card. Later lookups leave the tables
 * unchanged.
 */
#include "features/cards/base/BankCardMaker.h"

#include "features/cards/base/BankCard.h"
#include "features/cards/base/ZQRBankCardModel.h"
#include "platform/runtime/Bundle.h"
#include "platform/runtime/PlistFile.h"

namespace qf::cards {

BankCardMaker::BankCardMaker() {
  const auto red = uikit::Color::rgb(237, 101, 117);
  const auto blue = uikit::Color::rgb(64, 153, 221);
  for (const char* code : {"BCCB", "ICBC", "GDB", "HXB", "BOC", "CITIC", "CMB"}) bankColorDic[code] = red;
  for (const char* code : {"CCB", "COMM", "CMBC", "SPDB", "CIB"}) bankColorDic[code] = blue;
  bankColorDic["CEB"] = uikit::Color::rgb(199, 115, 194);
  bankColorDic["ABC"] = uikit::Color::rgb(43, 184, 151);
  bankColorDic["SZPAB"] = uikit::Color::rgb(226, 137, 90);
  if (auto path = platform::Bundle::main().resourcePath(kBankInfoResource, "plist")) bankInfo = readBankInfo(*path);
}

uikit::Color BankCardMaker::colorForCode(const std::string& code) const {
  auto it = bankColorDic.find(code);
  return it == bankColorDic.end() ? defaultColor() : it->second;
}

// An absent code is treated as empty text. A code without a listed name gives a blank title and
// one without a listed colour the default, so a card is made in either case.
std::shared_ptr<BankCard> BankCardMaker::getBankCardWithModel(const ZQRBankCardModel& model, double topOff) const {
  const std::string code = model.bankCode.value_or("");
  auto name = bankInfo.find(code);
  auto card = BankCard::initWithTopOff(topOff, name == bankInfo.end() ? "" : name->second, code);
  card->backgroundColor = colorForCode(code);
  card->configWithIdLast4Number(model.bankCardNoMask.value_or(""));
  return card;
}

std::map<std::string, std::string> BankCardMaker::readBankInfo(const std::filesystem::path& path) {
  std::map<std::string, std::string> names;
  auto plist = platform::PlistFile::read(path, kMaxBankInfoBytes);
  if (!plist || plist->kind != platform::PlistValue::Kind::kDict) return names;
  for (const auto& [code, name] : plist->entries) {
    // Entries that are not text are skipped one by one, and the remaining names stay usable.
    if (name.isString()) names[code] = name.text;
  }
  return names;
}

}  // namespace qf::cards
