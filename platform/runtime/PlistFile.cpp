/*
 * Turns an XML property list into a tree of values copied out of libxml2's document. A file is
 * checked for size, loaded whole and handed to the parsing step, which refuses entity declarations
 * and converts the first element inside the root plist. The conversion calls itself for nested
 * dictionaries and arrays, and one malformed piece inside that element leaves the caller with
 * nothing.
 */
#include "platform/runtime/PlistFile.h"

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <climits>
#include <cstring>
#include <fstream>
#include <iterator>

#include "platform/runtime/Runtime.h"

namespace qf::platform {
namespace {

bool plistElement(const xmlNode* n, const char* name) {
  return n && n->type == XML_ELEMENT_NODE && std::strcmp(reinterpret_cast<const char*>(n->name), name) == 0;
}

// Returns n itself when it is already an element, so a caller moves on by passing the node's next.
// Whitespace, comments and stray text between elements are skipped.
const xmlNode* nextPlistElement(const xmlNode* n) {
  while (n && n->type != XML_ELEMENT_NODE) n = n->next;
  return n;
}

// A leaf's own text; anything but text, comments and processing
// instructions inside it (an element, an entity reference) is malformed.
std::optional<std::string> leafText(const xmlNode* n) {
  // Pieces are joined untrimmed: text "a", a comment and text "b" give "ab". An empty element
  // gives an empty string, which is not a failure.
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

std::optional<PlistValue> valueOf(const xmlNode* n) {
  PlistValue value;
  value.element = reinterpret_cast<const char*>(n->name);
  if (plistElement(n, "dict")) {
    value.kind = PlistValue::Kind::kDict;
    for (const xmlNode* k = nextPlistElement(n->children); k; k = nextPlistElement(k->next)) {
      const xmlNode* v = nextPlistElement(k->next);
      if (!plistElement(k, "key") || !v) return std::nullopt;
      auto key = leafText(k);
      auto item = valueOf(v);
      if (!key || !item) return std::nullopt;
      value.entries.push_back({std::move(*key), std::move(*item)});
      // Resume from the value, so the loop's own step lands on the next key: for key, string, key,
      // integer, k stands on the first and third elements.
      k = v;
    }
  } else if (plistElement(n, "array")) {
    value.kind = PlistValue::Kind::kArray;
    for (const xmlNode* i = nextPlistElement(n->children); i; i = nextPlistElement(i->next)) {
      auto item = valueOf(i);
      if (!item) return std::nullopt;
      value.items.push_back(std::move(*item));
    }
  } else {
    value.kind = plistElement(n, "string") ? PlistValue::Kind::kString : PlistValue::Kind::kOther;
    auto text = leafText(n);
    if (!text) return std::nullopt;
    value.text = std::move(*text);
  }
  return value;
}

void warnRefused(std::string_view name, std::string_view why) {
  Runtime::report(Runtime::Severity::Warning,
                  "property list " + std::string(name) + " refused: " + std::string(why));
}

}  // namespace

const PlistValue* PlistValue::find(std::string_view key) const {
  // Searching backwards lets the last duplicate win: entries a=1, a=2 give 2. The pointer leads
  // into entries, so it lasts only while they are unchanged.
  for (auto it = entries.rbegin(); it != entries.rend(); ++it) {
    if (it->key == key) return &it->value;
  }
  return nullptr;
}

std::optional<PlistValue> PlistFile::read(const std::filesystem::path& path, std::uintmax_t maxBytes) {
  std::error_code ec;
  if (!std::filesystem::is_regular_file(path, ec)) return std::nullopt;
  const auto size = std::filesystem::file_size(path, ec);
  if (ec) return std::nullopt;
  const std::string name = path.filename().string();
  if (size > maxBytes) {
    warnRefused(name, "larger than " + std::to_string(maxBytes) + " bytes");
    return std::nullopt;
  }
  std::ifstream in(path, std::ios::binary);
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // The file may have grown since its size was taken, so the cap is checked again on what was
  // read.
  if (in.bad() || text.size() > maxBytes) return std::nullopt;
  return parse(text, name);
}

std::optional<PlistValue> PlistFile::parse(std::string_view text, std::string_view name) {
  if (text.empty() || text.size() > static_cast<size_t>(INT_MAX)) return std::nullopt;
  // Refused before parsing: the parser would read every declaration, and
  // the file has no use for any.
  if (text.find("<!ENTITY") != std::string_view::npos) {
    warnRefused(name, "it declares entities");
    return std::nullopt;
  }
  const std::string url(name);
  // No XML_PARSE_NOENT: references stay nodes and are never expanded.
  xmlDocPtr doc = xmlReadMemory(text.data(), static_cast<int>(text.size()), url.c_str(), nullptr,
                                XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
  if (!doc) return std::nullopt;
  std::optional<PlistValue> out;
  // The search above sees only the plain byte spelling; this also catches declarations in a file
  // encoded as UTF-16, for instance.
  if (doc->intSubset && (doc->intSubset->entities || doc->intSubset->pentities)) {
    warnRefused(name, "it declares entities");
  } else {
    const xmlNode* root = xmlDocGetRootElement(doc);
    const xmlNode* top = plistElement(root, "plist") ? nextPlistElement(root->children) : nullptr;
    if (top) out = valueOf(top);
  }
  // The result holds copies of the strings, so the document can go.
  xmlFreeDoc(doc);
  return out;
}

}  // namespace qf::platform
