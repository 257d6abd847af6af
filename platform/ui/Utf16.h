#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// Text in the toolkit is UTF-8 std::string; lengths, ranges and selections are
// counted in UTF-16 code units, as the phone's text APIs count them (an emoji
// outside the basic plane counts as two). Invalid UTF-8 reads as U+FFFD.
namespace qf::uikit::utf16 {

std::vector<char32_t> codePoints(std::string_view utf8);
std::string fromCodePoints(const std::vector<char32_t>& cps);
std::u16string toUtf16(std::string_view utf8);
// Unpaired surrogates become U+FFFD.
std::string toUtf8(std::u16string_view text);
size_t length(std::string_view utf8);
inline size_t unitsOf(char32_t cp) { return cp >= 0x10000 ? 2 : 1; }
// Whether a cut before unit `at` would split a surrogate pair.
inline bool splitsPair(std::u16string_view text, size_t at) {
  return at > 0 && at < text.size() && text[at - 1] >= 0xD800 && text[at - 1] <= 0xDBFF && text[at] >= 0xDC00 &&
         text[at] <= 0xDFFF;
}
// The UTF-8 substring covering UTF-16 units [location, location + length),
// clamped to the text; a range that splits a surrogate pair is widened.
std::string substring(std::string_view utf8, size_t location, size_t length);
// Each code point of the text as its own UTF-8 string.
std::vector<std::string> characters(std::string_view utf8);

}  // namespace qf::uikit::utf16
