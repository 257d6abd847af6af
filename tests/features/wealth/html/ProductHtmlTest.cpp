/*
 * Checks how ProductHtml turns escaped server text into markup: first the unescaping alone, then
 * the whole page, which must match character for character.
 */
#include <gtest/gtest.h>

#include "features/wealth/html/ProductHtml.h"

namespace qf::wealth {
namespace {

// Only &lt;, &gt; and the pair \r\n are touched. A lone \n or \r stays, and &amp; is not decoded,
// so "&amp;lt;" comes back unchanged.
TEST(ProductHtmlTest, EscapedTagsAndLineEndsAreUndoneOnlyWhereTheyAre) {
  const std::pair<const char*, const char*> cases[] = {
      {"&lt;b&gt;B&lt;/b&gt;", "<b>B</b>"},
      {"a\r\nb", "ab"},
      {"a\nb\rc", "a\nb\rc"},
      {"&amp;lt; stays", "&amp;lt; stays"},
      {"&lt;&lt;&gt;", "<<>"},
      {"", ""},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(ProductHtml::unescape(in), out) << in;
}

// The trailing \r\n of the input must be gone from the body.
TEST(ProductHtmlTest, TheDescriptionPageIsTheFixedTemplateAroundTheBody) {
  EXPECT_EQ(ProductHtml::pageForDescription("&lt;b&gt;B&lt;/b&gt;\r\n"),
            "<!DOCTYPE html><html lang=\"cn\"><head><meta charset=\"utf-8\">"
            "<meta http-equiv=\"X-UA-Compatible\" content=\"IE=edge\">"
            "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1, maximum-scale=1, "
            "user-scalable=no\"></head><body><b>B</b></body></html>");
}

}  // namespace
}  // namespace qf::wealth
