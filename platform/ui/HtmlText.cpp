/*
 * Turns HTML into attributed text and finds the pictures it names, using libxml2's forgiving HTML
 * parser. Both paths go through parseBounded, which limits size and attribute count before the
 * parser sees the input, and both free the document they get back. For text, a Walker descends the
 * tree, passing attributes down by value while the output and the pending blank are shared by all
 * nodes. For images, the tree is searched for sources, which are then requested without repeats.
 */
#include "platform/ui/HtmlText.h"

#include "platform/ui/ImageLoader.h"
#include "platform/ui/ImageView.h"

#include <libxml/HTMLparser.h>
#include <libxml/tree.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <optional>
#include <set>
#include <string>

#include "platform/runtime/Runtime.h"
#include "platform/ui/Utf16.h"

namespace qf::uikit {
namespace {

// tolower needs a value in unsigned char range, hence the lambda's parameter type; a plain char
// may be negative for UTF-8 bytes.
std::string lower(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return s;
}

std::string trim(const std::string& s) {
  size_t b = s.find_first_not_of(" \t\r\n"), e = s.find_last_not_of(" \t\r\n");
  return b == std::string::npos ? "" : s.substr(b, e - b + 1);
}

// Gives nothing for a value it cannot read, so the callers keep the inherited colour.
std::optional<Color> parseColor(std::string v) {
  v = lower(trim(v));
  if (v.empty()) return std::nullopt;
  if (v[0] == '#') {
    std::string h = v.substr(1);
    // Each digit of the short form is doubled: "#0f8" becomes "00ff88", which is 0, 255, 136.
    if (h.size() == 3) h = {h[0], h[0], h[1], h[1], h[2], h[2]};
    if (h.size() != 6 || h.find_first_not_of("0123456789abcdef") != std::string::npos) return std::nullopt;
    auto byte = [&](size_t i) { return static_cast<int>(std::strtol(h.substr(i, 2).c_str(), nullptr, 16)); };
    return Color::rgb(byte(0), byte(2), byte(4));
  }
  if (v.rfind("rgb(", 0) == 0) {
    int r = 0, g = 0, b = 0;
    if (std::sscanf(v.c_str(), "rgb(%d,%d,%d)", &r, &g, &b) == 3 ||
        std::sscanf(v.c_str(), "rgb( %d , %d , %d )", &r, &g, &b) == 3) {
      return Color::rgb(std::clamp(r, 0, 255), std::clamp(g, 0, 255), std::clamp(b, 0, 255));
    }
    return std::nullopt;
  }
  static const std::pair<const char*, Color> names[] = {
      {"black", Color::rgb(0, 0, 0)},     {"white", Color::rgb(255, 255, 255)}, {"red", Color::rgb(255, 0, 0)},
      {"green", Color::rgb(0, 128, 0)},   {"blue", Color::rgb(0, 0, 255)},      {"gray", Color::rgb(128, 128, 128)},
      {"grey", Color::rgb(128, 128, 128)}, {"orange", Color::rgb(255, 165, 0)}, {"yellow", Color::rgb(255, 255, 0)}};
  for (auto& [n, c] : names) {
    if (v == n) return c;
  }
  return std::nullopt;
}

// State of one conversion. The pending blank outlives a single text node, so white space collapses
// across tags too: "a <b> b</b>" gives "a b", with the blank taking the attributes of the second
// node.
struct Walker {
  AttributedString out;
  Font baseFont;
  bool pendingSpace = false;

  // Ends the current line only if something is on it, so the close of one block and the open of
  // the next add a single feed: "<p>a</p><p>b</p>" gives "a", feed, "b", feed.
  void newline() {
    if (!out.empty() && out.string().back() != '\n') out.append("\n");
    pendingSpace = false;
  }

  void text(const std::string& raw, const TextAttributes& a) {
    std::string t;
    for (char c : raw) {
      // Only these four bytes collapse. A decoded non-breaking space is a different byte sequence
      // in UTF-8 and is kept as text.
      if (c == ' ' || c == '\t' || c == '\n' || c == '\r') {
        pendingSpace = true;
      } else {
        // A collapsed blank is kept between words, never at a line start.
        bool atLineStart = t.empty() && (out.empty() || out.string().back() == '\n');
        if (pendingSpace && !atLineStart) t += ' ';
        pendingSpace = false;
        t += c;
      }
    }
    if (!t.empty()) out.append(t, a);
  }

  // Visits the node and its following siblings, and recurses into children. The attributes are a
  // copy, so what a tag changes ends with that tag.
  void walk(xmlNode* node, TextAttributes a) {
    for (xmlNode* n = node; n; n = n->next) {
      if (n->type == XML_TEXT_NODE || n->type == XML_CDATA_SECTION_NODE) {
        if (n->content) text(reinterpret_cast<const char*>(n->content), a);
        continue;
      }
      if (n->type != XML_ELEMENT_NODE) continue;
      std::string tag = lower(reinterpret_cast<const char*>(n->name));
      if (tag == "script" || tag == "style" || tag == "head") continue;
      if (tag == "br") {
        // Added unconditionally, unlike newline(), so two <br> in a row leave a blank line.
        out.append("\n");
        pendingSpace = false;
        continue;
      }
      bool block = tag == "p" || tag == "div" || tag == "li" || tag == "ul" || tag == "ol" || tag == "tr" ||
                   (tag.size() == 2 && tag[0] == 'h' && tag[1] >= '1' && tag[1] <= '6');
      // Comes before the children, so that their text starts on its own line; the matching call
      // after the recursion closes the block.
      if (block) newline();
      TextAttributes inner = a;
      Font f = inner.font.value_or(baseFont);
      bool fontChanged = false;
      if (tag == "b" || tag == "strong" || (tag.size() == 2 && tag[0] == 'h')) {
        f.weight = FontWeight::Bold;
        fontChanged = true;
      }
      if (tag == "i" || tag == "em") inner.custom["italic"] = "1";
      if (tag == "u") inner.underline = true;
      // xmlGetProp returns an allocated copy, which is released here once it is in a string; an
      // absent attribute gives nullopt.
      auto attr = [&](const char* name) -> std::optional<std::string> {
        xmlChar* v = xmlGetProp(n, reinterpret_cast<const xmlChar*>(name));
        if (!v) return std::nullopt;
        std::string s = reinterpret_cast<const char*>(v);
        xmlFree(v);
        return s;
      };
      if (tag == "a") {
        if (auto href = attr("href")) inner.custom["link"] = *href;
      }
      if (tag == "font") {
        if (auto c = attr("color")) {
          if (auto col = parseColor(*c)) inner.color = col;
        }
        if (auto s = attr("size")) {
          // HTML font sizes 1..7.
          static const double sizes[] = {10, 13, 16, 18, 24, 32, 48};
          // atoi gives 0 for text that is no number, which the range test drops. Size 3 picks the
          // third entry, 16.
          int k = std::atoi(s->c_str());
          if (k >= 1 && k <= 7) {
            f.size = sizes[k - 1];
            fontChanged = true;
          }
        }
      }
      // Read after the tag and its own attributes, so a style wins over them: a red font tag with
      // style "color: blue" gives blue.
      if (auto style = attr("style")) {
        std::string st = *style;
        size_t pos = 0;
        while (pos < st.size()) {
          // Declarations are split at each semicolon, and the last may lack one. A part without a
          // colon is skipped; pos has already moved on, so the loop still advances.
          size_t semi = st.find(';', pos);
          std::string decl = st.substr(pos, semi == std::string::npos ? std::string::npos : semi - pos);
          pos = semi == std::string::npos ? st.size() : semi + 1;
          size_t colon = decl.find(':');
          if (colon == std::string::npos) continue;
          std::string key = lower(trim(decl.substr(0, colon))), val = trim(decl.substr(colon + 1));
          if (key == "color") {
            if (auto col = parseColor(val)) inner.color = col;
          } else if (key == "font-size") {
            // "1e400" reads as infinity; NaN fails the test below.
            double px = std::atof(val.c_str());
            if (px > 0) {
              // "20px" reads as 20, since atof stops at the unit; 1000 is held to 200.
              f.size = std::clamp(px, HtmlText::kMinFontSize, HtmlText::kMaxFontSize);
              fontChanged = true;
            }
          } else if (key == "font-weight" && (lower(val) == "bold" || std::atoi(val.c_str()) >= 600)) {
            f.weight = FontWeight::Bold;
            fontChanged = true;
          }
        }
      }
      if (fontChanged) inner.font = f;
      walk(n->children, inner);
      if (block) newline();
    }
  }
};

// The most attributes any one tag of the document has, counted the way a
// forgiving parser reads them: names after the tag name up to its '>',
// quoted values skipped.
size_t mostAttributesInATag(std::string_view html) {
  size_t most = 0;
  size_t i = 0;
  const size_t n = html.size();
  auto isSpace = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f'; };
  while (i < n) {
    // Only '<' followed by a letter opens a tag, so "a < b" and closing tags such as "</p>" are
    // stepped over.
    if (html[i] != '<' || i + 1 >= n || !std::isalpha(static_cast<unsigned char>(html[i + 1]))) {
      ++i;
      continue;
    }
    i += 1;
    while (i < n && !isSpace(html[i]) && html[i] != '>' && html[i] != '/') ++i;
    // Names are counted and values skipped, so a '>' inside quotes does not end the tag: <a
    // href="x>y" id=b> counts 2. A quote that is never closed runs to the end of the input.
    size_t count = 0;
    while (i < n && html[i] != '>') {
      char c = html[i];
      if (isSpace(c) || c == '/') {
        ++i;
      } else if (c == '=') {
        ++i;
        while (i < n && isSpace(html[i])) ++i;
        if (i < n && (html[i] == '"' || html[i] == '\'')) {
          const char quote = html[i++];
          while (i < n && html[i] != quote) ++i;
          if (i < n) ++i;
        } else {
          while (i < n && !isSpace(html[i]) && html[i] != '>') ++i;
        }
      } else {
        ++count;
        while (i < n && !isSpace(html[i]) && html[i] != '>' && html[i] != '=' && html[i] != '/') ++i;
      }
    }
    most = std::max(most, count);
  }
  return most;
}

// Parses within the bounds: an oversized document is cut (at a character
// boundary), one with a crowded element is refused (null). Only the text
// path reports, so one description shown gives one line, not one per reader.
htmlDocPtr parseBounded(std::string_view html, bool report) {
  if (html.size() > HtmlText::kMaxDocumentBytes) {
    if (report) {
      platform::Runtime::report(platform::Runtime::Severity::Warning,
                                "HTML text: a description of " + std::to_string(html.size()) + " bytes is cut to " +
                                    std::to_string(HtmlText::kMaxDocumentBytes));
    }
    // Steps back while the first dropped byte is a UTF-8 continuation byte (binary 10xxxxxx). If a
    // two-byte character straddles the limit, its lead byte is dropped as well.
    size_t cut = HtmlText::kMaxDocumentBytes;
    while (cut > 0 && (static_cast<unsigned char>(html[cut]) & 0xC0) == 0x80) --cut;
    html = html.substr(0, cut);
  }
  if (html.empty()) return nullptr;
  // Must run before the parse, since the limit exists to spare the parser that work. It sees the
  // text after the cut, so tags beyond it do not count.
  if (mostAttributesInATag(html) > HtmlText::kMaxAttributesPerElement) {
    if (report) {
      platform::Runtime::report(platform::Runtime::Severity::Warning,
                                "HTML text: a tag has more than " +
                                    std::to_string(HtmlText::kMaxAttributesPerElement) +
                                    " attributes; the description is not shown");
    }
    return nullptr;
  }
  // The size fits an int because of the cut above. The input is read as UTF-8, and the parser may
  // not touch the network. The caller owns the result and must release it with xmlFreeDoc.
  return htmlReadMemory(html.data(), static_cast<int>(html.size()), nullptr, "UTF-8",
                        HTML_PARSE_RECOVER | HTML_PARSE_NOERROR | HTML_PARSE_NOWARNING | HTML_PARSE_NONET);
}

}  // namespace

AttributedString HtmlText::toAttributedString(std::string_view html, const Font& baseFont, Color baseColor) {
  htmlDocPtr doc = parseBounded(html, true);
  if (!doc) return {};
  Walker w;
  w.baseFont = baseFont;
  TextAttributes base;
  base.font = baseFont;
  base.color = baseColor;
  // A document without a root element is fine: walk() does nothing for a null node.
  w.walk(xmlDocGetRootElement(doc), base);
  xmlFreeDoc(doc);
  // No line feed at the very end: a trailing block close adds none for the reader.
  const AttributedString& out = w.out;
  const std::string& s = out.string();
  // Just one feed is removed, so "a<br><br>" still ends with one.
  if (!s.empty() && s.back() == '\n') {
    // Spans past the end are clamped away; copying them keeps this linear.
    AttributedString trimmed(s.substr(0, s.size() - 1));
    for (const auto& span : out.spans()) trimmed.addAttributes(span.range, span.attributes);
    return trimmed;
  }
  return out;
}

}  // namespace qf::uikit

namespace qf::uikit {
namespace {

// Adds an element's source before descending, which gives document order. The depth limit bounds
// the recursion: images nested more than 256 levels below the root are left out, while siblings do
// not count towards it.
void collectImages(xmlNode* node, std::vector<std::string>& out, int depth) {
  if (depth > 256) return;
  for (xmlNode* n = node; n; n = n->next) {
    if (n->type != XML_ELEMENT_NODE || !n->name) continue;
    if (xmlStrcasecmp(n->name, reinterpret_cast<const xmlChar*>("img")) == 0) {
      if (xmlChar* src = xmlGetProp(n, reinterpret_cast<const xmlChar*>("src"))) {
        std::string url = trim(reinterpret_cast<const char*>(src));
        xmlFree(src);
        if (!url.empty()) out.push_back(url);
      }
    }
    collectImages(n->children, out, depth + 1);
  }
}

}  // namespace

std::vector<std::string> HtmlText::imageSources(std::string_view html) {
  std::vector<std::string> out;
  htmlDocPtr doc = parseBounded(html, false);
  if (!doc) return out;
  collectImages(xmlDocGetRootElement(doc), out, 0);
  xmlFreeDoc(doc);
  return out;
}

void HtmlText::requestImages(std::string_view html,
                             std::function<void(const std::string& url, std::shared_ptr<Image>)> loaded) {
  std::set<std::string> asked;
  for (const auto& url : imageSources(html)) {
    // The set holds distinct addresses, so repeats use up none of the limit.
    if (asked.size() == kMaxImageRequests) break;
    if (!asked.insert(url).second) continue;
    // The loader delivers into a view; this one lives until its answer.
    auto holder = std::make_shared<ImageView>();
    ImageLoader::shared().loadImage(holder, url, nullptr, [holder, url, loaded](std::shared_ptr<Image> image) {
      // An address whose image does not arrive is passed over silently; the callback never sees a
      // null image.
      if (loaded && image) loaded(url, image);
    });
  }
}

}  // namespace qf::uikit
