/*
 * Checks the consent sentence that lists a product's contracts as tappable names. The tests build
 * the text from name and URL pairs, read its link ranges, map a range back to its contract, and
 * finally put the text into a link label to check the colours, spacing and size that arrive there.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "features/buy/ZQRAgreementText.h"
#include "platform/ui/Screen.h"
#include "ui/ZQRSImplifyTextLink.h"

namespace qf::buy {
namespace {

ZQRProjectContracts contract(const std::string& name, const std::string& url) {
  ZQRProjectContracts c;
  c.contractName = name;
  c.contractUrl = url;
  return c;
}

TEST(AgreementTextTest, BuildsTheConsentLineWithUtf16Ranges) {
  auto text = ZQRAgreementText::make({contract("A", "https://x/a"), contract("B", "https://x/b")});
  EXPECT_EQ(text.text(), "本人已阅读《A》《B》且已理解上述内容，并承担相关风险。");
  // Ranges are location and length in UTF-16 units, not bytes. The lead-in takes 5 units, so 《A》
  // with its brackets is {5, 3} and 《B》 starts at 5 + 3 = 8.
  EXPECT_EQ(text.rangeStrings(), (std::vector<std::string>{"{5, 3}", "{8, 3}"}));

  // A character outside the basic plane counts two units and moves the
  // next link by two.
  auto emoji = ZQRAgreementText::make({contract("A😀", "u1"), contract("B", "u2")});
  ASSERT_EQ(emoji.links().size(), 2u);
  EXPECT_EQ(emoji.links()[0].range, (uikit::TextRange{5, 5}));
  EXPECT_EQ(emoji.links()[1].range, (uikit::TextRange{10, 3}));

  auto none = ZQRAgreementText::make({});
  EXPECT_EQ(none.text(), "本人已阅读且已理解上述内容，并承担相关风险。");
  EXPECT_TRUE(none.links().empty());
}

TEST(AgreementTextTest, TheTappedRangeFindsItsOwnContract) {
  // The first name occurs inside the second: a name search would open the
  // wrong contract for the second link.
  auto text = ZQRAgreementText::make({contract("风险揭示书", "u/short"), contract("产品风险揭示书", "u/long")});
  ASSERT_EQ(text.links().size(), 2u);
  EXPECT_EQ(text.contractAt(text.links()[1].range)->contractUrl, "u/long");
  EXPECT_EQ(text.contractAt(text.links()[0].range)->contractUrl, "u/short");
  // Units 0 and 1 lie in the plain lead-in, which belongs to no contract, so the lookup comes back
  // empty.
  EXPECT_FALSE(text.contractAt({0, 2}));
}

TEST(AgreementTextTest, ShowsItselfInTheLinkLabel) {
  auto label = ui::ZQRSImplifyTextLink::initWithFrame({0, 0, 100, 20});
  label->setText("keep");
  ZQRAgreementText().showIn(*label, 200);
  EXPECT_EQ(label->text(), "keep") << "a line never made leaves the label as it is";
  // An empty contract list still counts as made, so unlike the default object above it replaces
  // the label's content.
  ZQRAgreementText::make({}).showIn(*label, 200);
  EXPECT_TRUE(label->links().empty());
  EXPECT_EQ(label->attributedString.string(), "本人已阅读且已理解上述内容，并承担相关风险。");

  const double width = uikit::Screen::width() - 61;
  auto text = ZQRAgreementText::make({contract("A", "u1"), contract("B", "u2")});
  text.showIn(*label, width);
  ASSERT_EQ(label->links().size(), 2u);
  EXPECT_EQ(label->links()[1].string, "《B》");
  EXPECT_EQ(label->lineSpace, 7);
  EXPECT_EQ(label->frame().width(), width);
  EXPECT_EQ(label->attributedString.attributesAt(0).custom.at("lineSpacing"), "7");
  // Unit 5 is the opening bracket of the first link and takes the link colour; unit 0 is plain
  // text.
  EXPECT_EQ(label->attributedString.attributesAt(5).color, uikit::Color::rgb(37, 145, 255));
  EXPECT_EQ(label->attributedString.attributesAt(0).color, uikit::Color::rgb(102, 102, 102));
  EXPECT_GT(label->frame().height(), 0);
}

}  // namespace
}  // namespace qf::buy
