#include "shell/pages/HelpInfoStore.h"

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <cstring>
#include <fstream>
#include <sstream>

#include "platform/runtime/Bundle.h"

namespace qf::shell {
namespace {

bool named(const xmlNode* n, const char* name) {
  return n && n->type == XML_ELEMENT_NODE && std::strcmp(reinterpret_cast<const char*>(n->name), name) == 0;
}

const xmlNode* nextElement(const xmlNode* n) {
  while (n && n->type != XML_ELEMENT_NODE) n = n->next;
  return n;
}

std::string textOf(const xmlNode* n) {
  xmlChar* raw = xmlNodeGetContent(n);
  std::string out = raw ? reinterpret_cast<const char*>(raw) : "";
  xmlFree(raw);
  return out;
}

// <dict><key>title</key><string>…</string><key>content</key><string>…</string></dict>
std::optional<HelpItem> readItem(const xmlNode* dict) {
  if (!named(dict, "dict")) return std::nullopt;
  HelpItem item;
  for (const xmlNode* k = nextElement(dict->children); k; k = nextElement(k->next)) {
    const xmlNode* v = nextElement(k->next);
    if (!named(k, "key") || !named(v, "string")) return std::nullopt;
    const std::string key = textOf(k);
    if (key == "title")
      item.title = textOf(v);
    else if (key == "content")
      item.content = textOf(v);
    k = v;
  }
  return item;
}

std::optional<HelpInfoDic> readRoot(const xmlNode* plist) {
  if (!named(plist, "plist")) return std::nullopt;
  const xmlNode* dict = nextElement(plist->children);
  if (!named(dict, "dict")) return std::nullopt;
  HelpInfoDic out;
  for (const xmlNode* k = nextElement(dict->children); k; k = nextElement(k->next)) {
    const xmlNode* v = nextElement(k->next);
    if (!named(k, "key") || !named(v, "array")) return std::nullopt;
    std::vector<HelpItem> items;
    for (const xmlNode* i = nextElement(v->children); i; i = nextElement(i->next)) {
      auto item = readItem(i);
      if (!item) return std::nullopt;
      items.push_back(std::move(*item));
    }
    out[textOf(k)] = std::move(items);
    k = v;
  }
  return out;
}

}  // namespace

HelpInfoStore& HelpInfoStore::shared() {
  static HelpInfoStore store;
  return store;
}

std::optional<HelpInfoDic> HelpInfoStore::helpInfoDic() const {
  std::lock_guard lock(mutex_);
  return dic_;
}

void HelpInfoStore::setHelpInfoDic(std::optional<HelpInfoDic> dic) {
  std::lock_guard lock(mutex_);
  dic_ = std::move(dic);
}

std::optional<HelpInfoDic> HelpInfoStore::loadHelpInfoDic() {
  if (auto stored = helpInfoDic()) return stored;
  auto path = platform::Bundle::main().resourcePath(kResource, "plist");
  if (!path) return std::nullopt;
  auto read = readHelpFile(*path);
  if (read) setHelpInfoDic(read);
  return read;
}

std::optional<HelpInfoDic> HelpInfoStore::readHelpFile(const std::filesystem::path& path) {
  std::error_code ec;
  if (!std::filesystem::is_regular_file(path, ec)) return std::nullopt;
  const auto size = std::filesystem::file_size(path, ec);
  if (ec || size > kMaxFileBytes) return std::nullopt;
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  const std::string text = bytes.str();
  if (!in.good() && !in.eof()) return std::nullopt;
  // No network, no entity expansion, no DTD loading: the file is data only.
  xmlDocPtr doc = xmlReadMemory(text.data(), static_cast<int>(text.size()), "helpContent.plist", nullptr,
                                XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
  if (!doc) return std::nullopt;
  auto out = readRoot(xmlDocGetRootElement(doc));
  xmlFreeDoc(doc);
  return out;
}

}  // namespace qf::shell
