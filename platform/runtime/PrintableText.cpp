/*
 * Walks the input once, taking at each position one ASCII byte or a multi-byte sequence whose
 * length utf8Length accepts. Accepted sequences are copied whole or, for bidirectional controls,
 * written as an escaped code point; a byte that starts no accepted sequence is escaped alone and
 * the walk resumes at the next one.
 */
#include "platform/runtime/PrintableText.h"

#include <algorithm>
#include <cstdint>

namespace qf::platform {

namespace {

// Length of the well-formed UTF-8 sequence at `i`, or 0.
std::size_t utf8Length(std::string_view text, std::size_t i) {
  auto byte = [&](std::size_t k) { return static_cast<uint8_t>(text[k]); };
  uint8_t lead = byte(i);
  std::size_t length = lead >= 0xF0 && lead <= 0xF4 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC2 && lead < 0xE0 ? 2 : 0;
  if (length == 0 || i + length > text.size()) return 0;
  for (std::size_t k = 1; k < length; ++k) {
    if ((byte(i + k) & 0xC0) != 0x80) return 0;
  }
  uint32_t cp = length == 2 ? (lead & 0x1Fu) : length == 3 ? (lead & 0x0Fu) : (lead & 0x07u);
  for (std::size_t k = 1; k < length; ++k) cp = (cp << 6) | (byte(i + k) & 0x3Fu);
  bool overlong = (length == 3 && cp < 0x800) || (length == 4 && cp < 0x10000);
  // Longer forms than needed are refused, as E0 80 AF, which decodes to 0x2F, below 0x800; so are
  // surrogates.
  if (overlong || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
  // C2 9B decodes to 0x9B; the 0 returned makes the caller escape both bytes, as \xc2\x9b.
  if (cp >= 0x80 && cp <= 0x9F) return 0;  // C1 controls (0x9B starts a terminal command)
  return length;
}

// The code point of the well-formed sequence of `length` bytes at `i`.
uint32_t codePointAt(std::string_view text, std::size_t i, std::size_t length) {
  auto byte = [&](std::size_t k) { return static_cast<uint8_t>(text[k]); };
  const uint8_t lead = byte(i);
  // Needs a length that utf8Length accepted, since no bound is checked here. E2 80 AE gives 2,
  // then 0x80, then 0x202E.
  uint32_t cp = length == 2 ? (lead & 0x1Fu) : length == 3 ? (lead & 0x0Fu) : (lead & 0x07u);
  for (std::size_t k = 1; k < length; ++k) cp = (cp << 6) | (byte(i + k) & 0x3Fu);
  return cp;
}

// The marks and embeddings that reorder what follows them on the line (a
// right-to-left override makes "gpj.exe" read as "exe.jpg").
bool isBidiControl(uint32_t cp) {
  return cp == 0x061C || cp == 0x200E || cp == 0x200F || (cp >= 0x202A && cp <= 0x202E) ||
         (cp >= 0x2066 && cp <= 0x2069);
}

void appendEscaped(std::string& out, uint8_t c) {
  switch (c) {
    case '\n': out += "\\n"; return;
    case '\r': out += "\\r"; return;
    case '\t': out += "\\t"; return;
    default: break;
  }
  static constexpr char kHex[] = "0123456789abcdef";
  out += "\\x";
  out += kHex[c >> 4];
  out += kHex[c & 0xF];
}

}  // namespace

std::string printableText(std::string_view text, std::size_t maxBytes) {
  std::string out;
  std::size_t i = 0;
  while (i < text.size()) {
    auto c = static_cast<uint8_t>(text[i]);
    std::size_t length = c < 0x80 ? 1 : utf8Length(text, i);
    // Counts input bytes, not the longer escaped output. With a limit of 4, three letters and a
    // two-byte character stop after the letters, since 3 + 2 exceeds 4.
    if (i + std::max<std::size_t>(length, 1) > maxBytes) {
      out += "...[cut]";
      return out;
    }
    if (length > 1) {
      const uint32_t cp = codePointAt(text, i, length);
      if (isBidiControl(cp)) {
        static constexpr char kHex[] = "0123456789abcdef";
        out += "\\u";
        // Four digits are enough: the highest code point isBidiControl accepts is 0x2069.
        for (int shift = 12; shift >= 0; shift -= 4) out += kHex[(cp >> shift) & 0xF];
      } else {
        out.append(text.substr(i, length));
      }
      i += length;
      continue;
    }
    if (c >= 0x20 && c < 0x7F) {
      out += static_cast<char>(c);
    } else {
      appendEscaped(out, c);
    }
    ++i;
  }
  return out;
}

}  // namespace qf::platform
