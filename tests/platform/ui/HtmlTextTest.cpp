/*
 * Checks how styled text is split into runs, and that converting and measuring large or odd HTML
 * stays within fixed limits. Markup is built by repetition, turned into an attributed string, and
 * then compared by text, run count, attributes or reports. Measuring cost is checked through a
 * counter of visited spans instead of a clock, so the result does not depend on the machine's
 * speed. Report sinks and the shared image loader are global, so the tests that replace them also
 * put them back.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/runtime/Runtime.h"
#include "platform/ui/AttributedString.h"
#include "platform/ui/HtmlText.h"
#include "platform/ui/TextFrame.h"
#include "platform/ui/TextMetrics.h"
#include "tests/support/ui/RecordingImageLoader.h"

namespace qf::uikit::test {
namespace {

// Reserves the full size first, so that building the large inputs does not keep reallocating. Zero
// times gives an empty string.
std::string repeated(const std::string& piece, size_t times) {
  std::string out;
  out.reserve(piece.size() * times);
  for (size_t i = 0; i < times; ++i) out += piece;
  return out;
}

// Collects the runtime's reports while it lives.
struct ReportLines {
  // The sink holds a pointer to this object, so the object must stay where it is while installed;
  // a copy would not receive the lines.
  ReportLines() {
    qf::platform::Runtime::setReportSink([this](const qf::platform::Runtime::Report& r) { lines.push_back(r.message); });
  }
  // Installs an empty sink instead of the previous one, so two of these must not be nested: the
  // inner one would silence the outer.
  ~ReportLines() { qf::platform::Runtime::setReportSink({}); }
  std::vector<std::string> lines;
};

TEST(AttributedStringRunsTest, RunsAgreeWithTheAttributesAtEachIndex) {
  TextAttributes red, blue, bold, link;
  red.color = Color::rgb(255, 0, 0);
  blue.color = Color::rgb(0, 0, 255);
  bold.font = Font::system(12);
  link.custom[TextAttributes::kLink] = "x";
  // A span is a start and a length, so {2, 3} covers indexes 2 to 4. In the overlap case red
  // covers 0 to 7 with blue on top, which gives runs starting at 0, 2, 5 and 8.
  struct Case {
    const char* name;
    std::vector<std::pair<TextRange, TextAttributes>> spans;
  } cases[] = {
      {"no spans", {}},
      {"disjoint", {{{0, 3}, red}, {{5, 2}, blue}}},
      {"a later span wins where they overlap", {{{0, 8}, red}, {{2, 3}, blue}}},
      {"an earlier span shows again after a later one ends", {{{2, 3}, blue}, {{0, 8}, red}, {{4, 4}, bold}}},
      {"nested and touching", {{{0, 10}, bold}, {{1, 2}, red}, {{3, 2}, red}, {{6, 4}, link}}},
      {"equal neighbours join", {{{0, 4}, red}, {{4, 4}, red}}},
      {"a span past the end is clamped", {{{7, 40}, blue}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    AttributedString text("0123456789");
    for (const auto& [range, attributes] : c.spans) text.addAttributes(range, attributes);
    const auto runs = text.runs();
    // Where the next run must start. Together with the final check against the length, it proves
    // that the runs cover the text with no gap or overlap.
    size_t at = 0;
    for (size_t k = 0; k < runs.size(); ++k) {
      EXPECT_EQ(runs[k].range.location, at);
      if (k > 0) {
        EXPECT_FALSE(runs[k].attributes == runs[k - 1].attributes) << "runs are maximal";
      }
      // attributesAt is the reference here: it answers for one index, and a run must agree with it
      // at each index it covers.
      for (size_t i = runs[k].range.location; i < runs[k].range.end(); ++i) {
        EXPECT_EQ(runs[k].attributes, text.attributesAt(i)) << "index " << i;
      }
      at = runs[k].range.end();
    }
    EXPECT_EQ(at, text.length());
  }
}

TEST(HtmlTextBoundsTest, HostileDescriptionsEndWithinBounds) {
  // Each of these once took minutes or gigabytes; all must simply finish.
  const std::string manyParagraphs = repeated("<p>x", 10000);
  const auto paragraphs = HtmlText::toAttributedString(manyParagraphs);
  EXPECT_EQ(paragraphs.string(), repeated("x\n", 9999) + "x");
  // The 10000 letters and the 9999 line ends between them each form a run of their own, because a
  // line end does not share its neighbours' attributes.
  EXPECT_EQ(paragraphs.runs().size(), 19999u);

  const std::string manyStyles = repeated("<b>x</b>y", 20000);
  // Each piece gives one bold and one plain run, so 20000 pieces give 40000.
  EXPECT_EQ(HtmlText::toAttributedString(manyStyles).runs().size(), 40000u);

  // The extra 1000 pieces of 8 bytes take the input past the cap even after the division has
  // rounded down.
  const std::string oversized = repeated("abcdefgh", HtmlText::kMaxDocumentBytes / 8 + 1000);
  {
    // Scoped so that the sink is gone before the next conversion, which goes over the cap as well.
    ReportLines reports;
    EXPECT_EQ(HtmlText::toAttributedString(oversized).string().size(), HtmlText::kMaxDocumentBytes);
    ASSERT_EQ(reports.lines.size(), 1u);
    EXPECT_NE(reports.lines[0].find("is cut to"), std::string::npos) << reports.lines[0];
  }

  // A cut never splits a character.
  const std::string wide = repeated("价", HtmlText::kMaxDocumentBytes / 3 + 10);
  // This character takes three bytes in UTF-8, so only whole groups of three are kept, and the
  // result may end a byte or two below the cap.
  EXPECT_EQ(HtmlText::toAttributedString(wide).string(), repeated("价", HtmlText::kMaxDocumentBytes / 3));
}

TEST(HtmlTextBoundsTest, MeasuringADescriptionWalksItsSpansOnce) {
  // Measured and laid out as a label does; asking each character for its
  // attributes once took minutes here, as every ask looked at every span.
  struct Case {
    const char* name;
    std::string html;
  } cases[] = {
      {"paragraphs up to the cap", repeated("<p>x", HtmlText::kMaxDocumentBytes / 4 - 16)},
      {"bold and plain", repeated("<b>x</b>y", HtmlText::kMaxDocumentBytes / 9 - 16)},
      {"a font size per character",
       repeated("<span style=\"font-size:20px\">x</span>", HtmlText::kMaxDocumentBytes / 37 - 16)},
      {"one long paragraph", "<p>" + repeated("word ", HtmlText::kMaxDocumentBytes / 5 - 16)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_LE(c.html.size(), HtmlText::kMaxDocumentBytes);
    const auto text = HtmlText::toAttributedString(c.html, Font::system(15));
    const uint64_t spans = text.spans().size();
    // The counter is shared and keeps growing, so only the difference from this point counts.
    const uint64_t before = AttributedString::spansVisited();
    const auto size = TextMetrics::measure(text, Font::system(15), 300);
    TextFrame frame(text, Font::system(15), {0, 0, 300, TextMetrics::kUnbounded});
    EXPECT_GT(size.height, 0);
    EXPECT_EQ(frame.lines().size(), TextMetrics::lineRanges(text, Font::system(15), 300).size());
    // The budget covers measuring, the frame and the line ranges together. It grows with the
    // number of spans, not with characters times spans; the added 8 leaves room for a text with
    // hardly any spans.
    EXPECT_LE(AttributedString::spansVisited() - before, 8 * spans + 8) << spans << " spans";
  }
}

TEST(HtmlTextBoundsTest, MeasuringKeepsTheLastFontOfOverlappingSpans) {
  AttributedString text("abcd");
  text.addFont({0, 4}, Font::system(10));
  text.addFont({2, 1}, Font::system(20));
  // 5 + 5 + 10 + 5 wide; the line as high as its largest character.
  EXPECT_EQ(TextMetrics::measure(text, Font::system(30)), (Size{25, 24}));
  TextFrame frame(text, Font::system(30), {0, 0, 100, 100});
  ASSERT_EQ(frame.lines().size(), 1u);
  ASSERT_EQ(frame.lines()[0].runs.size(), 3u);
  EXPECT_EQ(frame.lines()[0].runs[1].width, 10);
}

TEST(HtmlTextBoundsTest, AnElementWithTooManyAttributesIsNotParsed) {
  auto tagWith = [](size_t attributes, const std::string& before) {
    std::string tag = before + "<span";
    // The quoted values contain a ">" on purpose, so a parser that ends the tag at the first one
    // would leak attribute text into the result.
    for (size_t i = 0; i < attributes; ++i) tag += " a" + std::to_string(i) + "='v>" + std::to_string(i) + "'";
    return tag + " style='color:red'>text</span><img src='https://x.test/p.png'>";
  };
  // The style attribute added by the helper counts too, so one less here lands exactly on the cap.
  const auto atCap = tagWith(HtmlText::kMaxAttributesPerElement - 1, "");
  EXPECT_EQ(HtmlText::toAttributedString(atCap).string(), "text");
  EXPECT_EQ(HtmlText::toAttributedString(atCap).attributesAt(0).color, Color::rgb(255, 0, 0));
  EXPECT_EQ(HtmlText::imageSources(atCap).size(), 1u);

  for (size_t count : {HtmlText::kMaxAttributesPerElement + 1, size_t{60000}}) {
    SCOPED_TRACE(count);
    const auto crowded = tagWith(count, "<p>lead</p>");
    ReportLines reports;
    // The whole document is given up, not just the crowded element: even the paragraph before it
    // is missing.
    EXPECT_EQ(HtmlText::toAttributedString(crowded).string(), "");
    ASSERT_FALSE(reports.lines.empty());
    EXPECT_NE(reports.lines.back().find("not shown"), std::string::npos) << reports.lines.back();
    const size_t shown = reports.lines.size();
    EXPECT_TRUE(HtmlText::imageSources(crowded).empty());
    EXPECT_EQ(reports.lines.size(), shown) << "the picture list of a description reports nothing more";
  }
}

TEST(HtmlTextBoundsTest, FontSizesStayFiniteAndSane) {
  struct Case {
    const char* size;
    // Values too large for a double, or infinite, go to the maximum, and tiny positive ones to the
    // minimum. A negative size or "nan" is ignored, and the base font's 14 stays.
    double expected;
  } cases[] = {
      {"20px", 20},  {"1e400", HtmlText::kMaxFontSize}, {"100000px", HtmlText::kMaxFontSize},
      {"1e-300", HtmlText::kMinFontSize}, {"nan", 14},  {"-5px", 14}, {"inf", HtmlText::kMaxFontSize},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.size);
    const auto text =
        HtmlText::toAttributedString(std::string("<span style='font-size: ") + c.size + "'>x</span>", Font::system(14));
    ASSERT_TRUE(text.attributesAt(0).font);
    EXPECT_TRUE(std::isfinite(text.attributesAt(0).font->size));
    EXPECT_EQ(text.attributesAt(0).font->size, c.expected);
  }
}

TEST(HtmlTextBoundsTest, ADocumentAsksForFewPicturesEachOnce) {
  auto loader = std::make_shared<RecordingImageLoader>();
  ImageLoader::setShared(loader);
  std::string html = "<img src='https://x.test/same.png'><img src='https://x.test/same.png'>";
  for (int i = 0; i < 5000; ++i) html += "<img src='https://x.test/" + std::to_string(i) + ".png'>";
  HtmlText::requestImages(html);
  // Put back before the first ASSERT, which would leave the test early and keep the recording
  // loader installed for later tests.
  ImageLoader::setShared(nullptr);
  ASSERT_EQ(loader->requests().size(), HtmlText::kMaxImageRequests);
  EXPECT_EQ(loader->requests()[0].url, "https://x.test/same.png");
  // The repeated address uses up no second place: the next request is already the first numbered
  // picture, in document order.
  EXPECT_EQ(loader->requests()[1].url, "https://x.test/0.png");
}

}  // namespace
}  // namespace qf::uikit::test
