#include "platform/runtime/PrintableText.h"

#include <gtest/gtest.h>

namespace qf::platform {
namespace {

TEST(PrintableTextTest, NothingCanActOnTheTerminal) {
  const std::pair<std::string, std::string> cases[] = {
      {"plain text 123", "plain text 123"},
      {"\x1b[2J\x1b[H", "\\x1b[2J\\x1b[H"},   // clear screen, cursor home
      {"bell\a", "bell\\x07"},
      {"two\nlines\r\tend", "two\\nlines\\r\\tend"},
      {std::string("nul\0x", 5), "nul\\x00x"},
      {"del\x7f", "del\\x7f"},
      {"\xc2\x9b" "31m", "\\xc2\\x9b31m"},      // C1 control sequence introducer
      {"\xff\xfe", "\\xff\\xfe"},                // not UTF-8
      {"\xe4\xb8\xad\xe6\x96\x87 ok", "\xe4\xb8\xad\xe6\x96\x87 ok"},  // CJK stays
      {"\xe4\xb8", "\\xe4\\xb8"},                // cut-off sequence
      // Bidirectional controls: "invoice\u202egpj.exe" would read as "invoiceexe.jpg".
      {"invoice\xe2\x80\xaegpj.exe", "invoice\\u202egpj.exe"},
      {"\xe2\x80\xaa\xe2\x80\xab\xe2\x80\xac\xe2\x80\xad", "\\u202a\\u202b\\u202c\\u202d"},
      {"\xe2\x81\xa6\xe2\x81\xa7\xe2\x81\xa8\xe2\x81\xa9", "\\u2066\\u2067\\u2068\\u2069"},
      {"\xe2\x80\x8e\xe2\x80\x8f\xd8\x9c", "\\u200e\\u200f\\u061c"},
      {"\xe2\x80\x8d\xe2\x80\xaf", "\xe2\x80\x8d\xe2\x80\xaf"},  // joiner and narrow space stay
  };
  for (const auto& [text, shown] : cases) EXPECT_EQ(printableText(text), shown) << shown;
}

TEST(PrintableTextTest, LongTextIsCutAtACharacterWithAMarker) {
  EXPECT_EQ(printableText(std::string(10, 'a'), 10), std::string(10, 'a'));
  EXPECT_EQ(printableText(std::string(11, 'a'), 10), std::string(10, 'a') + "...[cut]");
  // Three bytes per character: the fourth would pass the limit of 10.
  EXPECT_EQ(printableText("\xe4\xb8\xad\xe4\xb8\xad\xe4\xb8\xad\xe4\xb8\xad", 10),
            "\xe4\xb8\xad\xe4\xb8\xad\xe4\xb8\xad...[cut]");
}

}  // namespace
}  // namespace qf::platform
