/*
 * Converts text between UTF-8, code points and UTF-16, and measures or cuts UTF-8 by UTF-16 units.
 * The functions that read UTF-8 decode it through codePoints, so they agree on how malformed bytes
 * count, and those that write it share appendUtf8.
 */
#include "platform/ui/Utf16.h"

namespace qf::uikit::utf16 {

std::vector<char32_t> codePoints(std::string_view s) {
  std::vector<char32_t> out;
  out.reserve(s.size());
  size_t i = 0;
  while (i < s.size()) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    char32_t cp = 0xFFFD;
    size_t n = 1;
    if (c < 0x80) {
      cp = c;
    } else if ((c >> 5) == 0x6) {
      n = 2;
    } else if ((c >> 4) == 0xE) {
      n = 3;
    } else if ((c >> 3) == 0x1E) {
      n = 4;
    }
    if (n > 1) {
      if (i + n > s.size()) {
        n = 1;
      } else {
        // Keeps the payload bits of the lead byte. For n = 3 the mask is 0x0F, so E2 82 AC runs
        // 0x2, 0x82, 0x20AC.
        char32_t v = c & (0xFF >> (n + 1));
        bool ok = true;
        for (size_t k = 1; k < n; ++k) {
          unsigned char cc = static_cast<unsigned char>(s[i + k]);
          if ((cc >> 6) != 0x2) {
            ok = false;
            break;
          }
          v = (v << 6) | (cc & 0x3F);
        }
        // The smallest value that needs n bytes; a lower one is an overlong form, such as C0 80
        // for zero, and is refused.
        static const char32_t minimum[5] = {0, 0, 0x80, 0x800, 0x10000};
        if (ok && v >= minimum[n] && v <= 0x10FFFF && !(v >= 0xD800 && v <= 0xDFFF)) {
          cp = v;
        } else {
          // Only the lead byte is consumed on failure, so the bytes after it are read afresh and a
          // valid character among them survives.
          n = 1;
        }
      }
    }
    out.push_back(cp);
    i += n;
  }
  return out;
}

static void appendUtf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

std::string fromCodePoints(const std::vector<char32_t>& cps) {
  std::string out;
  for (char32_t cp : cps) appendUtf8(out, cp);
  return out;
}

std::u16string toUtf16(std::string_view utf8) {
  std::u16string out;
  for (char32_t cp : codePoints(utf8)) {
    if (cp >= 0x10000) {
      // U+1F600 leaves 0xF600 here: the upper ten bits, 0x3D, give D83D and the lower ten, 0x200,
      // give DE00.
      cp -= 0x10000;
      out += static_cast<char16_t>(0xD800 + (cp >> 10));
      out += static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
    } else {
      out += static_cast<char16_t>(cp);
    }
  }
  return out;
}

std::string toUtf8(std::u16string_view t) {
  std::string out;
  for (size_t i = 0; i < t.size(); ++i) {
    char32_t u = t[i];
    if (u >= 0xD800 && u <= 0xDBFF && i + 1 < t.size() && t[i + 1] >= 0xDC00 && t[i + 1] <= 0xDFFF) {
      appendUtf8(out, 0x10000 + ((u - 0xD800) << 10) + (t[i + 1] - 0xDC00));
      ++i;
    } else if (u >= 0xD800 && u <= 0xDFFF) {
      appendUtf8(out, 0xFFFD);
    } else {
      appendUtf8(out, u);
    }
  }
  return out;
}

size_t length(std::string_view utf8) {
  size_t n = 0;
  for (char32_t cp : codePoints(utf8)) n += unitsOf(cp);
  return n;
}

std::string substring(std::string_view utf8, size_t location, size_t len) {
  std::vector<char32_t> picked;
  size_t unit = 0;
  size_t end = location + len;
  for (char32_t cp : codePoints(utf8)) {
    size_t next = unit + unitsOf(cp);
    // An overlap test, which is what widens a split pair: an emoji on units 1 and 2 has next = 3,
    // so location 2 with length 1 takes it whole.
    if (next > location && unit < end) picked.push_back(cp);
    unit = next;
  }
  return fromCodePoints(picked);
}

std::vector<std::string> characters(std::string_view utf8) {
  std::vector<std::string> out;
  for (char32_t cp : codePoints(utf8)) out.push_back(fromCodePoints({cp}));
  return out;
}

}  // namespace qf::uikit::utf16
