#include "web/chat/ZQRExpressionTable.h"

#include <fstream>
#include <iterator>
#include <mutex>
#include <optional>
#include <system_error>

#include <libxml/parser.h>
#include <libxml/tree.h>

#include "platform/runtime/Bundle.h"

namespace qf::web::chat {
namespace {

constexpr const char* kExpressionCodeText =
    "[微笑],[撇嘴],[色],[发呆],[流泪],[害羞],[闭嘴],[睡],[大哭],[尴尬],[发怒],[调皮],[呲牙],[惊讶],[难过],"
    "[冷汗],[抓狂],[吐],[偷笑],[愉快],[白眼],[傲慢],[饥饿],[困],[惊恐],[流汗],[憨笑],[悠闲],[奋斗],[咒骂],"
    "[疑问],[嘘],[晕],[疯了],[衰],[敲打],[再见],[擦汗],[抠鼻],[糗大了],[坏笑],[左哼哼],[右哼哼],[哈欠],[鄙视],"
    "[委屈],[快哭了],[阴险],[亲亲],[吓],[可怜],[拥抱],[月亮],[太阳],[炸弹],[骷髅],[菜刀],[猪头],[西瓜],[咖啡],"
    "[饭],[爱心],[强],[弱],[握手],[胜利],[抱拳],[勾引],[OK],[NO],[玫瑰],[凋谢],[嘴唇],[爱情],[飞吻]";

bool isExpressionElement(xmlNodePtr node, const char* name) {
  return node && node->type == XML_ELEMENT_NODE && xmlStrcmp(node->name, reinterpret_cast<const xmlChar*>(name)) == 0;
}

xmlNodePtr nextExpressionElement(xmlNodePtr node) {
  while (node && node->type != XML_ELEMENT_NODE) node = node->next;
  return node;
}

std::string expressionNodeText(xmlNodePtr node) {
  xmlChar* text = xmlNodeGetContent(node);
  std::string out = text ? reinterpret_cast<const char*>(text) : "";
  xmlFree(text);
  return out;
}

}  // namespace

const std::vector<std::string>& ZQRExpressionTable::codes() {
  static const std::vector<std::string> list = [] {
    std::vector<std::string> out;
    std::string text = kExpressionCodeText;
    size_t start = 0;
    while (true) {
      size_t comma = text.find(',', start);
      out.push_back(text.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
      if (comma == std::string::npos) break;
      start = comma + 1;
    }
    return out;
  }();
  return list;
}

std::map<std::string, std::string> ZQRExpressionTable::load() {
  auto path = platform::Bundle::main().resourcePath(kResource, "plist");
  if (!path) return {};
  // Every row shown and measured asks for the table: it is read again only
  // when the file changed.
  struct Cached {
    std::filesystem::path path;
    std::filesystem::file_time_type written;
    std::uintmax_t size = 0;
    std::map<std::string, std::string> table;
  };
  static std::mutex mutex;
  static std::optional<Cached> cached;
  std::error_code ec;
  const auto written = std::filesystem::last_write_time(*path, ec);
  const auto size = ec ? 0 : std::filesystem::file_size(*path, ec);
  if (ec) return readFile(*path);
  std::lock_guard<std::mutex> lock(mutex);
  if (!cached || cached->path != *path || cached->written != written || cached->size != size)
    cached = Cached{*path, written, size, readFile(*path)};
  return cached->table;
}

std::map<std::string, std::string> ZQRExpressionTable::readFile(const std::filesystem::path& path) {
  std::error_code ec;
  if (!std::filesystem::is_regular_file(path, ec)) return {};
  auto size = std::filesystem::file_size(path, ec);
  if (ec || size > kMaxFileBytes) return {};
  std::ifstream in(path, std::ios::binary);
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (text.empty()) return {};
  xmlDocPtr doc = xmlReadMemory(text.data(), static_cast<int>(text.size()), "Expression.plist", nullptr,
                                XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
  if (!doc) return {};
  std::map<std::string, std::string> table;
  xmlNodePtr root = xmlDocGetRootElement(doc);
  xmlNodePtr dict = isExpressionElement(root, "plist") ? nextExpressionElement(root->children) : nullptr;
  if (isExpressionElement(dict, "dict")) {
    for (xmlNodePtr key = nextExpressionElement(dict->children); key;) {
      xmlNodePtr value = nextExpressionElement(key->next);
      if (!value) break;
      if (isExpressionElement(key, "key") && isExpressionElement(value, "string"))
        table[expressionNodeText(key)] = expressionNodeText(value);
      key = nextExpressionElement(value->next);
    }
  }
  xmlFreeDoc(doc);
  return table;
}

}  // namespace qf::web::chat
