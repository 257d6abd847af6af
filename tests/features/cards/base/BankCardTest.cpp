/*
 * Builds bank card views from small models and checks what ends up on them: background colour,
 * texts, icon, frames, the safe mark and the tap callback. The cases vary the bank code or the
 * selected screen size and read the view's parts directly. Cards that are searched for or tapped
 * through ScreenDriver are first added to the fixture's page. The last test writes property lists
 * into the sandbox and compares the map of bank names read from them.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <vector>
#include <memory>
#include <string>

#include "features/cards/base/BankCard.h"
#include "features/cards/base/BankCardMaker.h"
#include "features/cards/base/ZQRBankCardModel.h"
#include "platform/runtime/Device.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/driver/ScreenDriver.h"
#include "tests/features/cards/base/CardViewsFixture.h"

namespace qf::cards::test {
namespace {

using uikit::Color;
using uikit::Rect;
using uikit::driver::ScreenDriver;

// Sets just these two fields and leaves the rest at the model's defaults. Passing std::nullopt
// gives a card without any bank code, which is a different case from an unknown code such as
// "XYZ".
ZQRBankCardModel cardOf(std::optional<std::string> code, std::optional<std::string> mask = "6222 **** **** 1234") {
  ZQRBankCardModel model;
  model.bankCode = std::move(code);
  model.bankCardNoMask = std::move(mask);
  return model;
}

class BankCardTest : public CardViewsFixture {
 protected:
  // The stream is a temporary, so it is flushed and closed at the end of its statement, before the
  // caller reads the file. Writing the same name again replaces the earlier content, which the
  // loop over the rejected texts relies on.
  std::filesystem::path write(const std::string& name, const std::string& text) const {
    auto path = sandboxRoot() / name;
    std::ofstream(path, std::ios::binary) << text;
    return path;
  }
};

TEST_F(BankCardTest, EveryBankCodeHasItsColourNameAndIcon) {
  struct Case {
    std::optional<std::string> code;
    Color color;
    std::string name;
  };
  // `other` is the fallback colour: both the unknown code "XYZ" and the missing code expect it,
  // together with an empty name.
  const Color red = Color::rgb(237, 101, 117), blue = Color::rgb(64, 153, 221), other = Color::rgb(242, 231, 231);
  const Case cases[] = {
      {"BCCB", red, "北京银行"},  {"ICBC", red, "工商银行"},  {"GDB", red, "广发银行"},
      {"HXB", red, "华夏银行"},   {"BOC", red, "中国银行"},   {"CITIC", red, "中信银行"},
      {"CMB", red, "招商银行"},   {"CCB", blue, "建设银行"},  {"COMM", blue, "交通银行"},
      {"CMBC", blue, "民生银行"}, {"SPDB", blue, "浦发银行"}, {"CIB", blue, "兴业银行"},
      {"CEB", Color::rgb(199, 115, 194), "光大银行"},         {"ABC", Color::rgb(43, 184, 151), "农业银行"},
      {"SZPAB", Color::rgb(226, 137, 90), "平安银行"},        {"XYZ", other, ""},
      {std::nullopt, other, ""},
  };
  // One maker serves all the cases, so they also cover a maker that has already built cards for
  // other banks.
  BankCardMaker maker;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.code.value_or("<none>"));
    auto card = maker.getBankCardWithModel(cardOf(c.code), 20);
    EXPECT_EQ(card->backgroundColor, c.color);
    EXPECT_EQ(card->nameLabel->text(), c.name);
    EXPECT_EQ(card->idLabel->text(), "6222 **** **** 1234");
    EXPECT_EQ(card->cardkind->text(), "借记卡");
    EXPECT_EQ(card->nameLabel->textColor, Color::white()) << "white on every background";
    // An empty name marks the cases without an icon. It also guards the `*c.code` below, because
    // the case with no code has an empty name and never gets there.
    if (c.name.empty()) {
      EXPECT_FALSE(card->icon->image()) << "no icon under that code";
    } else {
      ASSERT_TRUE(card->icon->image());
      EXPECT_EQ(card->icon->image()->name(), "Wallet.bundle/" + *c.code);
    }
  }
}

TEST_F(BankCardTest, TheCardKeepsTheProportionsOfARealCardOnEachScreen) {
  struct Case {
    platform::Device::ScreenSize screen;
    double width;
  };
  for (const auto& c : {Case{platform::Device::ScreenSize::Medium375x667, 375},
                        Case{platform::Device::ScreenSize::Tiny320x480, 320}}) {
    SCOPED_TRACE(c.width);
    platform::Device::current().selectScreen(c.screen);
    // The card leaves 16 points free on either side and keeps a 686 by 260 shape. On the 375
    // screen w is 343 and h is 343 * 260 / 686 = 130; on the 320 screen w is 288 and h about
    // 109.15.
    const double w = c.width - 32, h = w * 260 / 686;
    auto card = BankCardMaker().getBankCardWithModel(cardOf("ICBC"), 380);
    // The second argument of getBankCardWithModel comes back as the card's y, here 380.
    EXPECT_EQ(card->frame(), (Rect{16, 380, w, h}));
    EXPECT_EQ(card->layer()->cornerRadius, 4);
    EXPECT_TRUE(card->clipsToBounds());
    EXPECT_EQ(card->iconDisc->frame(), (Rect{20, 20, 42, 42}));
    // Half of the 42 point side, which makes the disc a circle.
    EXPECT_EQ(card->iconDisc->layer()->cornerRadius, 21);
    EXPECT_EQ(card->icon->frame(), (Rect{25, 25, 45, 32}));
    // The width is the screen's less the label's x of 70, so 305 on the 375 screen; it is not
    // derived from the card width w.
    EXPECT_EQ(card->nameLabel->frame(), (Rect{70, 25, c.width - 70, 14.5}));
    EXPECT_EQ(card->cardkind->frame(), (Rect{70, 44.5, c.width - 70, 12.5}));
    EXPECT_EQ(card->cardkind->textColor, Color::white(0.7));
    // The right edge lies at w - 200 + 180, which is 20 points inside the card: with w = 343 the
    // label runs from 143 to 323.
    EXPECT_EQ(card->idLabel->frame(), (Rect{w - 200, 77, 180, 30}));
    EXPECT_EQ(card->idLabel->font, uikit::Font::bold(16));
    EXPECT_EQ(card->idLabel->textAlignment, uikit::TextAlignment::Right);
    // The mark has to be switched on before it can be looked up by its tag. Its right edge is w -
    // 48 + 43, so it ends 5 points before the card's edge.
    card->setIsSafe(true);
    EXPECT_EQ(card->viewWithTag(BankCard::kSafeMarkTag)->frame(), (Rect{w - 48, 5, 43, 18}));
  }
  // The loop ends on the 320 screen, where the height is not a whole number. Going back to 375
  // gives the exact 130.
  platform::Device::current().selectScreen(platform::Device::ScreenSize::Medium375x667);
  EXPECT_EQ(BankCardMaker().getBankCardWithModel(cardOf("ICBC"), 0)->frame().height(), 130);
}

TEST_F(BankCardTest, TheSafeMarkComesOnceAndGoes) {
  auto card = BankCardMaker().getBankCardWithModel(cardOf("CCB"), 20);
  page->view()->addSubview(card);
  EXPECT_TRUE(ScreenDriver::findByText("安全卡").empty());
  card->setIsSafe(true);
  // The repeated call is deliberate: a second mark would make the count below 2.
  card->setIsSafe(true);
  ASSERT_EQ(ScreenDriver::findByText("安全卡").size(), 1u);
  auto mark = std::dynamic_pointer_cast<uikit::Label>(ScreenDriver::findByText("安全卡").front());
  EXPECT_EQ(mark->tag, BankCard::kSafeMarkTag);
  EXPECT_EQ(mark->backgroundColor, Color::rgb(130, 222, 82));
  card->setIsSafe(false);
  EXPECT_TRUE(ScreenDriver::findByText("安全卡").empty());
  EXPECT_FALSE(card->isSafe());
}

TEST_F(BankCardTest, ATapRunsTheCallbackWithTheCard) {
  auto card = BankCardMaker().getBankCardWithModel(cardOf("ABC"), 100);
  page->view()->addSubview(card);
  std::vector<BankCard*> tapped;
  // The callback's argument is stored by address, so the comparison with card.get() proves that
  // the block receives this very card and not a copy. Were both blocks kept, two taps would leave
  // four entries instead of two.
  card->configTapWithBlock([&](BankCard& c) { tapped.push_back(&c); });
  card->configTapWithBlock([&](BankCard& c) { tapped.push_back(&c); });
  ASSERT_TRUE(ScreenDriver::tapView(card));
  ASSERT_TRUE(ScreenDriver::tap("6222 **** **** 1234")) << "the number line is part of the card";
  EXPECT_EQ(tapped, (std::vector<BankCard*>{card.get(), card.get()})) << "once per tap, the last block set";
}

TEST_F(BankCardTest, OnlyAPlainDictionaryOfTextsIsReadAsBankNames) {
  const std::string head = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
  // The integer under N is skipped while the entries on both sides of it are kept, so one value of
  // another type does not spoil the file.
  EXPECT_EQ(BankCardMaker::readBankInfo(write("good.plist", head + "<plist version=\"1.0\"><dict><key>ICBC</key>"
                                                                   "<string>工商银行</string><key>N</key><integer>1"
                                                                   "</integer><key>CEB</key><string>光大</string>"
                                                                   "</dict></plist>")),
            (std::map<std::string, std::string>{{"CEB", "光大"}, {"ICBC", "工商银行"}}));
  EXPECT_EQ(BankCardMaker::readBankInfo(write("doctype.plist",
                                              head + "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
                                                     "\"http://127.0.0.1:1/PropertyList-1.0.dtd\"><plist><dict>"
                                                     "<key>ABC</key><string>农业银行</string></dict></plist>")),
            (std::map<std::string, std::string>{{"ABC", "农业银行"}}))
      << "the usual outside type declaration, not fetched";
  // Each of these gives an empty map, not a partial one. A document type that declares its own
  // entities is refused, unlike the plain outside declaration above. The oversized text is
  // otherwise well formed and its value alone is 70 * 1024 = 71680 bytes, so its size is what
  // rules it out.
  struct Case {
    const char* name;
    std::string text;
  } bad[] = {
      {"not xml", "ICBC=工商银行"},
      {"a list", head + "<plist><array><string>ICBC</string></array></plist>"},
      {"an entity", head + "<!DOCTYPE plist [<!ENTITY n \"工商银行\">]><plist><dict><key>ICBC</key><string>&n;</string>"
                           "</dict></plist>"},
      {"an outside entity", head + "<!DOCTYPE plist [<!ENTITY n SYSTEM \"file:///etc/hostname\">]><plist><dict>"
                                   "<key>ICBC</key><string>&n;</string></dict></plist>"},
      {"too large", head + "<plist><dict><key>ICBC</key><string>" + std::string(70 * 1024, 'x') +
                        "</string></dict></plist>"},
  };
  for (const auto& c : bad) {
    SCOPED_TRACE(c.name);
    EXPECT_TRUE(BankCardMaker::readBankInfo(write("bad.plist", c.text)).empty());
  }
  // A path that cannot be read as a file ends like bad content, with an empty map, so callers have
  // one failure result to handle.
  EXPECT_TRUE(BankCardMaker::readBankInfo(sandboxRoot() / "missing.plist").empty());
  EXPECT_TRUE(BankCardMaker::readBankInfo(sandboxRoot()).empty()) << "a folder";
}

}  // namespace
}  // namespace qf::cards::test
