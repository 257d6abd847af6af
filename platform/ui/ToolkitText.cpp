/*
 * Looks up a handful of built-in interface texts in a fixed English-to-Chinese table; a text
 * outside the table, or a language that does not start with "zh", comes back as the English it was
 * asked with.
 */
#include "platform/ui/ToolkitText.h"

#include <array>

#include "platform/runtime/Bundle.h"

namespace qf::uikit {

namespace {

struct ToolkitTextRow {
  std::string_view english;
  std::string_view chinese;
};

constexpr std::array<ToolkitTextRow, 5> kToolkitTexts{{
    {"Back", "返回"},
    {"Cancel", "取消"},
    {"Photos", "照片"},
    {"Moments", "时刻"},
    {"Camera", "相机"},
}};

}  // namespace

std::string ToolkitText::localized(std::string_view english) {
  const auto region = platform::Bundle::main().infoValue("CFBundleDevelopmentRegion");
  return localized(english, region.is_string() ? region.get<std::string>() : std::string());
}

std::string ToolkitText::localized(std::string_view english, std::string_view language) {
  // Every Chinese region the app may name ("zh", "zh-Hans", "zh_CN").
  if (language.substr(0, 2) != "zh") return std::string(english);
  for (const auto& row : kToolkitTexts) {
    if (row.english == english) return std::string(row.chinese);
  }
  return std::string(english);
}

}  // namespace qf::uikit
