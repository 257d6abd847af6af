/*
 * Supplies the fixed, ordered list of emoji codes and the map from code to image name read from a
 * bundled plist. The list is split once and shared by reference, while load returns a copy of a
 * cached map, so callers may keep or change theirs.
 */
#include "web/chat/ZQRExpressionTable.h"

#include <mutex>
#include <optional>
#include <system_error>

#include "platform/runtime/Bundle.h"
#include "platform/runtime/PlistFile.h"

namespace qf::web::chat {
namespace {

constexpr const char* kExpressionCodeText =
    "[微笑],[撇嘴],[色],[发呆],[流泪],[害羞],[闭嘴],[睡],[大哭],[尴尬],[发怒],[调皮],[呲牙],[惊讶],[难过],"
    "[冷汗],[抓狂],[吐],[偷笑],[愉快],[白眼],[傲慢],[饥饿],[困],[惊恐],[流汗],[憨笑],[悠闲],[奋斗],[咒骂],"
    "[疑问],[嘘],[晕],[疯了],[衰],[敲打],[再见],[擦汗],[抠鼻],[糗大了],[坏笑],[左哼哼],[右哼哼],[哈欠],[鄙视],"
    "[委屈],[快哭了],[阴险],[亲亲],[吓],[可怜],[拥抱],[月亮],[太阳],[炸弹],[骷髅],[菜刀],[猪头],[西瓜],[咖啡],"
    "[饭],[爱心],[强],[弱],[握手],[胜利],[抱拳],[勾引],[OK],[NO],[玫瑰],[凋谢],[嘴唇],[爱情],[飞吻]";

}  // namespace

const std::vector<std::string>& ZQRExpressionTable::codes() {
  static const std::vector<std::string> list = [] {
    std::vector<std::string> out;
    std::string text = kExpressionCodeText;
    size_t start = 0;
    while (true) {
      // The last code has no comma after it, so npos takes the rest of the text and then ends the
      // loop.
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
  // Time and size are taken before the file is read, so a change made in between shows up as a
  // mismatch on the next call.
  const auto written = std::filesystem::last_write_time(*path, ec);
  const auto size = ec ? 0 : std::filesystem::file_size(*path, ec);
  // Without a time and size there is nothing to compare later, so this result is not cached.
  if (ec) return readFile(*path);
  std::lock_guard<std::mutex> lock(mutex);
  if (!cached || cached->path != *path || cached->written != written || cached->size != size)
    cached = Cached{*path, written, size, readFile(*path)};
  return cached->table;
}

std::map<std::string, std::string> ZQRExpressionTable::readFile(const std::filesystem::path& path) {
  std::map<std::string, std::string> table;
  auto plist = platform::PlistFile::read(path, kMaxFileBytes);
  if (!plist || plist->kind != platform::PlistValue::Kind::kDict) return table;
  for (const auto& [code, name] : plist->entries) {
    // Entries that are not strings are skipped one by one; the rest of the table stays usable.
    if (name.isString()) table[code] = name.text;
  }
  return table;
}

}  // namespace qf::web::chat
