#include <gtest/gtest.h>

#include "platform/ui/TextFrame.h"

namespace qf::uikit::test {
namespace {

// At 10 pt a CJK character is 10 wide, a Latin one 5, a line 12 high with
// ascent 8 and descent 2.
const Font kFont = Font::system(10);

TEST(TextFrameTest, LinesRunsAndOriginsFromTheBottom) {
  AttributedString text("ab一二三四五六七八九十");
  text.addColor({3, 2}, Color::rgb(0, 0, 255));
  TextFrame frame(text, kFont, {0, 0, 60, 100});
  const auto& lines = frame.lines();
  ASSERT_EQ(lines.size(), 2u);
  // "ab一二三四五" fills the 60 exactly; the sixth CJK character wraps.
  EXPECT_EQ(lines[0].range, (TextRange{0, 7}));
  EXPECT_EQ(lines[1].range, (TextRange{7, 5}));
  EXPECT_EQ(lines[0].origin, (Point{0, 92}));
  EXPECT_EQ(lines[1].origin, (Point{0, 80}));
  EXPECT_EQ(lines[0].width, 60);
  EXPECT_EQ(lines[0].ascent, 8);
  EXPECT_EQ(lines[0].descent, 2);
  ASSERT_EQ(lines[0].runs.size(), 3u);
  EXPECT_EQ(lines[0].runs[1].range, (TextRange{3, 2}));
  EXPECT_EQ(lines[0].runs[1].width, 20);
  EXPECT_EQ(lines[0].runs[1].attributes.color, Color::rgb(0, 0, 255));
  EXPECT_EQ(frame.offsetForCharacter(0, 3), 20);
  EXPECT_EQ(frame.offsetForCharacter(0, 99), 60);
  // Left half of a character gives it, right half the next index.
  EXPECT_EQ(frame.characterIndexAt(0, 21), 3u);
  EXPECT_EQ(frame.characterIndexAt(0, 26), 4u);
  EXPECT_EQ(frame.characterIndexAt(0, -5), 0u);
  EXPECT_EQ(frame.characterIndexAt(0, 500), 7u);
}

TEST(TextFrameTest, OnlyWholeLinesFitAndUnitsAreUtf16) {
  AttributedString text("😀x\nsecond\nthird");
  TextFrame frame(text, kFont, {0, 0, 200, 30});
  ASSERT_EQ(frame.lines().size(), 2u);  // a third line would end at 36
  // The emoji takes two units; the newline ends the first line's range.
  EXPECT_EQ(frame.lines()[0].range, (TextRange{0, 4}));
  EXPECT_EQ(frame.lines()[0].width, 15);
  EXPECT_EQ(frame.lines()[1].range.location, 4u);
  EXPECT_EQ(frame.offsetForCharacter(0, 2), 10);

  EXPECT_TRUE(TextFrame(AttributedString(), kFont, {0, 0, 100, 100}).lines().empty());
}

TEST(TextFrameTest, ALargerRunSetsItsLineHeight) {
  AttributedString text("ab");
  text.addFont({1, 1}, Font::system(20));
  TextFrame frame(text, kFont, {0, 0, 100, 100});
  ASSERT_EQ(frame.lines().size(), 1u);
  EXPECT_EQ(frame.lines()[0].ascent, 16);
  EXPECT_EQ(frame.lines()[0].origin.y, 84);
  ASSERT_EQ(frame.lines()[0].runs.size(), 2u);
  EXPECT_EQ(frame.lines()[0].runs[0].ascent, 8);
  EXPECT_EQ(frame.lines()[0].runs[1].descent, 4);
  EXPECT_EQ(frame.lines()[0].width, 15);
}

}  // namespace
}  // namespace qf::uikit::test
