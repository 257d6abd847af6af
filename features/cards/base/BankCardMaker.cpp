#include "features/cards/base/BankCardMaker.h"

#include <fstream>
#include <sstream>
#include <system_error>

#include <libxml/parser.h>
#include <libxml/tree.h>

#include "features/cards/base/BankCard.h"
#include "features/cards/base/ZQRBankCardModel.h"
#include "platform/runtime/Bundle.h"

namespace qf::cards {

namespace {

bool isElementNamed(xmlNodePtr node, const char* name) {
  return node && node->type == XML_ELEMENT_NODE && xmlStrcmp(node->name, BAD_CAST name) == 0;
}

xmlNodePtr nextElementNode(xmlNodePtr node) {
  while (node && node->type != XML_ELEMENT_NODE) node = node->next;
  return node;
}

// Only the element's own text: nothing reached through an entity.
std::string ownText(xmlNodePtr node) {
  std::string out;
  for (xmlNodePtr child = node->children; child; child = child->next) {
    if ((child->type == XML_TEXT_NODE || child->type == XML_CDATA_SECTION_NODE) && child->content) {
      out += reinterpret_cast<const char*>(child->content);
    }
  }
  return out;
}

}  // namespace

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
  std::error_code ec;
  if (!std::filesystem::is_regular_file(path, ec)) return names;
  const auto size = std::filesystem::file_size(path, ec);
  if (ec || size > kMaxBankInfoBytes) return names;
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  const std::string text = bytes.str();
  // Data only: no network, no external DTD, no entity substitution, and a
  // file declaring entities of its own is refused whole.
  xmlDocPtr doc = xmlReadMemory(text.data(), static_cast<int>(text.size()), "bankCardInfo.plist", nullptr,
                                XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
  if (!doc) return names;
  if (!doc->intSubset || !doc->intSubset->entities) {
    xmlNodePtr root = xmlDocGetRootElement(doc);
    xmlNodePtr dict = isElementNamed(root, "plist") ? nextElementNode(root->children) : nullptr;
    if (isElementNamed(dict, "dict")) {
      for (xmlNodePtr key = nextElementNode(dict->children); key; key = nextElementNode(key->next)) {
        xmlNodePtr value = nextElementNode(key->next);
        if (!isElementNamed(key, "key") || !value) continue;
        if (isElementNamed(value, "string")) names[ownText(key)] = ownText(value);
        key = value;
      }
    }
  }
  xmlFreeDoc(doc);
  return names;
}

}  // namespace qf::cards
