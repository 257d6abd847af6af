/*
 * Checks a label that finds links in its text, shows bracketed codes as inline images and reports
 * long presses on links. The static functions detectLinks and convertExpressions are tested on
 * plain strings first. Then a label on a page is pressed for different times at points looked up
 * from its text, and its size is measured for given widths.
 */
#include "platform/ui/RichLinkLabel.h"

#include <gtest/gtest.h>

#include "platform/ui/TouchInjector.h"
#include "platform/ui/Utf16.h"
#include "platform/ui/driver/ScreenDriver.h"
#include "tests/platform/ui/UiFixture.h"

namespace qf::uikit::test {
namespace {

// Turns the detected ranges back into text. They count UTF-16 units, so they have to be cut with
// utf16::substring and not with byte offsets into the UTF-8 string.
std::vector<std::string> linkTextsOf(const std::string& text) {
  std::vector<std::string> out;
  for (const auto& r : RichLinkLabel::detectLinks(text)) out.push_back(utf16::substring(text, r.location, r.length));
  return out;
}

// The near misses mark the limits: 7 digits are a number but 6 or 16 are not, and mail needs a
// name before the @ and a dotted domain whose last part is longer than one letter.
TEST(RichLinkLabelLinks, FindsWebAddressesNumbersAndMail) {
  struct Case {
    std::string text;
    std::vector<std::string> links;
  } cases[] = {
      {"见 http://a.cn/x?y=1 吧", {"http://a.cn/x?y=1"}},
      {"HTTPS://A.cn/p 和 www.b.com/q", {"HTTPS://A.cn/p", "www.b.com/q"}},
      {"打 400-820-8820 或 +8613800000000", {"400-820-8820", "+8613800000000"}},
      {"六位 123456 与十六位 1234567890123456", {}},
      {"七位1234567尾", {"1234567"}},
      {"写信 a.b+c@mail.example.cn 谢谢", {"a.b+c@mail.example.cn"}},
      {"no@tld 和 @x.cn 和 a@b.c", {}},
      {"纯文本 [微笑]", {}},
      {"", {}},
  };
  for (const auto& c : cases) EXPECT_EQ(linkTextsOf(c.text), c.links) << c.text;
  // Ranges count UTF-16 units: an emoji outside the basic plane is two.
  auto ranges = RichLinkLabel::detectLinks("😀 www.a.cn");
  // The emoji takes 2 units and the space 1, so the address starts at 3 and is 8 long.
  ASSERT_EQ(ranges.size(), 1u);
  EXPECT_EQ(ranges[0], (TextRange{3, 8}));
}

TEST(RichLinkLabelLinks, ExpressionsBecomeInlineImagesOnlyWhenAcceptedAndNamed) {
  const std::map<std::string, std::string> table{{"[a]", "A"}, {"[b c]", "BC"}, {"[empty]", ""}};
  // Refuses codes with a space, so [b c] stays text although the table has it. [zz] stays because
  // the table lacks it, and [empty] because its image name is empty.
  auto accept = [](std::string_view code) { return code.find(' ') == std::string_view::npos; };
  struct Case {
    std::string text;
    std::string shown;
    std::vector<std::string> images;
  } cases[] = {
      {"x[a]y[a]", "x\xEF\xBF\xBCy\xEF\xBF\xBC", {"set/A", "set/A"}},
      {"[b c] [zz] [empty]", "[b c] [zz] [empty]", {}},
      {"[[a]]", "[\xEF\xBF\xBC]", {"set/A"}},
      {"[a", "[a", {}},
  };
  // Each image stands in the string as one U+FFFC character, written here as its three UTF-8
  // bytes. The string cannot tell which image it is, so the names are read through a label.
  for (const auto& c : cases) {
    auto converted = RichLinkLabel::convertExpressions(c.text, table, "set/", accept);
    EXPECT_EQ(converted.string(), c.shown) << c.text;
    RichLinkLabel label;
    label.setRichText(converted);
    EXPECT_EQ(label.attachmentNames(), c.images) << c.text;
  }
}

class RichLinkLabelTest : public UiFixture {};

TEST_F(RichLinkLabelTest, ALongPressOnALinkReportsItsTextAndATapOrPlainTextDoesNot) {
  auto page = std::make_shared<ViewController>();
  auto window = showWindow(page);
  auto label = RichLinkLabel::make({20, 100, 300, 100});
  label->font = Font::system(14);
  label->textInsets = {12, 12, 12, 12};
  label->setRichText(AttributedString("看 www.a.cn 电话 13800000000"));
  page->view()->addSubview(label);
  window->layoutIfNeeded();
  std::vector<std::string> reported;
  label->longPressLinkHandler = [&](const std::string& link) { reported.push_back(link); };
  auto press = [&](Point at, double seconds) {
    // A failed ASSERT here leaves only this lambda, and the test goes on with its next press.
    ASSERT_TRUE(TouchInjector::began(label, at));
    loop().advance(seconds);
    TouchInjector::ended(label, at);
  };
  auto web = label->pointOfText("www.a.cn");
  auto phone = label->pointOfText("13800000000");
  ASSERT_TRUE(web && phone);
  EXPECT_EQ(label->linkAtPoint(*web), "www.a.cn");
  press(*web, 0.2);
  EXPECT_TRUE(reported.empty());
  press(*web, 0.6);
  press(*phone, 0.6);
  // This point is just inside the left inset of 12, ahead of both links, so the long press reports
  // nothing.
  press({14, 50}, 0.6);
  EXPECT_EQ(reported, (std::vector<std::string>{"www.a.cn", "13800000000"}));
  EXPECT_FALSE(label->activeLink());
  EXPECT_NE(driver::ScreenDriver::dump().find("links=[\"www.a.cn\",\"13800000000\"]"), std::string::npos);
}

TEST_F(RichLinkLabelTest, PreferredSizeWrapsWithinTheWidthAndCountsInsetsAndLineSpacing) {
  RichLinkLabel label;
  label.font = Font::system(10);
  label.textInsets = {12, 12, 12, 12};
  label.lineHeightMultiple = 1.5;
  label.setRichText(AttributedString("一二三四五六"));
  // Six characters at size 10 are 60 wide, one line at the 1.5 multiple is 18 high, and the insets
  // add 12 on each side. The maximum width includes the insets, so 30 + 24 leaves room for three
  // characters.
  EXPECT_EQ(label.preferredSizeWithMaxWidth(1000), (Size{60 + 24, 18 + 24}));
  // Three characters a line: two lines.
  EXPECT_EQ(label.preferredSizeWithMaxWidth(30 + 24), (Size{30 + 24, 36 + 24}));
  label.setRichText(AttributedString(""));
  // Empty text has no line at all, so only the insets remain.
  EXPECT_EQ(label.preferredSizeWithMaxWidth(100), (Size{24, 24}));
}

}  // namespace
}  // namespace qf::uikit::test
