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

// The element's own text. An entity reference is refused rather than
// expanded: a few nested declarations of a hostile file would otherwise grow
// into hundreds of megabytes here, and a help file has no use for them.
std::optional<std::string> textOf(const xmlNode* n) {
  std::string out;
  for (const xmlNode* c = n->children; c; c = c->next) {
    if (c->type == XML_TEXT_NODE || c->type == XML_CDATA_SECTION_NODE) {
      if (c->content) out += reinterpret_cast<const char*>(c->content);
    } else if (c->type != XML_COMMENT_NODE && c->type != XML_PI_NODE) {
      return std::nullopt;
    }
  }
  return out;
}

// <dict><key>title</key><string>…</string><key>content</key><string>…</string></dict>
std::optional<HelpItem> readItem(const xmlNode* dict) {
  if (!named(dict, "dict")) return std::nullopt;
  HelpItem item;
  for (const xmlNode* k = nextElement(dict->children); k; k = nextElement(k->next)) {
    const xmlNode* v = nextElement(k->next);
    if (!named(k, "key") || !named(v, "string")) return std::nullopt;
    const auto key = textOf(k);
    auto value = textOf(v);
    if (!key || !value) return std::nullopt;
    if (*key == "title")
      item.title = std::move(*value);
    else if (*key == "content")
      item.content = std::move(*value);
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
    const auto key = textOf(k);
    if (!key) return std::nullopt;
    out[*key] = std::move(items);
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
  // No network, no entity substitution, no DTD loading: the file is data only.
  xmlDocPtr doc = xmlReadMemory(text.data(), static_cast<int>(text.size()), "helpContent.plist", nullptr,
                                XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
  if (!doc) return std::nullopt;
  auto out = readRoot(xmlDocGetRootElement(doc));
  xmlFreeDoc(doc);
  return out;
}

}  // namespace qf::shell
