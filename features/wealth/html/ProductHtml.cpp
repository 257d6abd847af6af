/*
 * Turns a description fragment into a complete HTML page by plain text replacement, then wrapping.
 */
#include "features/wealth/html/ProductHtml.h"

namespace qf::wealth {
namespace {

// Replaces in place from left to right. The text searched for must not be empty, or the loop would
// not end.
void replaceAll(std::string& s, std::string_view from, std::string_view to) {
  size_t at = 0;
  while ((at = s.find(from, at)) != std::string::npos) {
    s.replace(at, from.size(), to);
    // Steps over the inserted text so it is not searched again: in "a&lt;&lt;b" the first match is
    // at 1 and the search resumes at 2.
    at += to.size();
  }
}

}  // namespace

// Works on a copy. Other entities such as "&amp;" stay as they are, and so does a lone "\n".
std::string ProductHtml::unescape(std::string_view desc) {
  std::string s(desc);
  replaceAll(s, "&lt;", "<");
  replaceAll(s, "&gt;", ">");
  replaceAll(s, "\r\n", "");
  return s;
}

std::string ProductHtml::page(std::string_view body) {
  std::string html =
      "<!DOCTYPE html><html lang=\"cn\"><head><meta charset=\"utf-8\">"
      "<meta http-equiv=\"X-UA-Compatible\" content=\"IE=edge\">"
      "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1, maximum-scale=1, user-scalable=no\">"
      "</head><body>";
  // The body goes in unchanged, so its tags act as markup.
  html += body;
  html += "</body></html>";
  return html;
}

}  // namespace qf::wealth
