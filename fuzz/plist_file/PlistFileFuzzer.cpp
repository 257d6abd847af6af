// A property list from the bundle (help, bank names, emoji table, bank list),
// read by the one reader and mapped by each file's own reader.

#include <cstddef>
#include <cstdint>

#include "features/buy/ZQRSuccessPayResultViewController.h"
#include "features/cards/base/BankCardMaker.h"
#include "fuzz/support/FuzzSandbox.h"
#include "platform/runtime/PlistFile.h"
#include "shell/pages/HelpInfoStore.h"
#include "web/chat/ZQRExpressionTable.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const auto& root = qf::fuzz::fuzzSandbox();
  if (size == 0) return 0;
  const auto text = qf::fuzz::textOf(data + 1, size - 1);
  (void)qf::platform::PlistFile::parse(text, "fuzz.plist");
  const auto file = root / "fuzz.plist";
  qf::fuzz::writeFile(file, text);
  switch (data[0] % 4) {
    case 0: (void)qf::shell::HelpInfoStore::readHelpFile(file); break;
    case 1: (void)qf::cards::BankCardMaker::readBankInfo(file); break;
    case 2: (void)qf::web::chat::ZQRExpressionTable::readFile(file); break;
    default: (void)qf::buy::ZQRSuccessPayResultViewController::readBankList(file); break;
  }
  return 0;
}
