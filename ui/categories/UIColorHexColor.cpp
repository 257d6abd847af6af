#include "ui/categories/UIColorHexColor.h"

#include <cctype>
#include <string>

namespace qf::uikit {

namespace {

int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// A pair that does not begin with a hex digit reads as 0; reading stops at the
// first character that is not one.
int readPair(std::string_view pair) {
  int value = 0;
  for (char c : pair) {
    int d = hexDigit(c);
    if (d < 0) break;
    value = value * 16 + d;
  }
  return value;
}

}  // namespace

uikit::Color colorWithHexString(std::string_view text, double alpha) {
  size_t begin = 0, end = text.size();
  while (begin < end && std::isspace(static_cast<unsigned char>(text[begin]))) ++begin;
  while (end > begin && std::isspace(static_cast<unsigned char>(text[end - 1]))) --end;
  std::string s(text.substr(begin, end - begin));
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  if (s.size() < 6) return uikit::Color::clear();
  if (s.rfind("0X", 0) == 0) s.erase(0, 2);
  if (s.rfind("#", 0) == 0) s.erase(0, 1);
  if (s.size() != 6) return uikit::Color::clear();
  return {readPair(s.substr(0, 2)) / 255.0, readPair(s.substr(2, 2)) / 255.0, readPair(s.substr(4, 2)) / 255.0,
          alpha};
}

}  // namespace qf::uikit
