/*
 * Exercises helper functions that extend labels, buttons, views, colours, fonts, images, strings
 * and files, mostly through tables of inputs and expected results. Each test builds its own
 * objects, calls the helpers and reads the changed properties back. Some tests also replace
 * process-wide state, namely the device's system version, the main bundle's root and the registry
 * of named images, and the helpers under test read it. Expected widths rest on the test text
 * metrics, in which a Latin character at 10 points is 5 wide and a line is 12 high.
 */
#include <gtest/gtest.h>

#include <fstream>

#include <unistd.h>

#include "foundation/NSFileManagerZQRFileManager.h"
#include "network/UITextFieldBankCard.h"
#include "platform/runtime/Bundle.h"
#include "platform/runtime/Device.h"
#include "platform/ui/GradientLayer.h"
#include "platform/ui/Label.h"
#include "platform/ui/TextMetrics.h"
#include "tests/support/runtime/RuntimeFixture.h"
#include "ui/categories/NSStringMeasure.h"
#include "ui/categories/UIButtonConfig.h"
#include "ui/categories/UIButtonNew.h"
#include "ui/categories/UIColorHexColor.h"
#include "ui/categories/UIColorMyColor.h"
#include "ui/categories/UIFontWeight.h"
#include "ui/categories/UIImageLaunchImage.h"
#include "ui/categories/UIImageTrim.h"
#include "ui/categories/UILabelChangeTextColor.h"
#include "ui/categories/UILabelConfig.h"
#include "ui/categories/UILabelProperties.h"
#include "ui/categories/UILabelVerticalAlign.h"
#include "ui/categories/UIViewAutoLayout.h"
#include "ui/categories/UIViewConvenience.h"
#include "ui/categories/UIViewCorner.h"

namespace qf::uikit {
namespace {

namespace fs = std::filesystem;
using uikit::Color;
using uikit::LayoutAttribute;
using uikit::LayoutRelation;

// Empty because the base fixture has all that is needed; TEST_F only requires a class with the
// suite's name.
class CategoriesTest : public qf::testing::RuntimeFixture {};

// Font size of each UTF-16 unit of a label's attributed text.
std::vector<double> sizes(const uikit::Label& label) {
  std::vector<double> out;
  if (!label.attributedText()) return out;
  // Each unit must carry a font, since it is read without a check. Offsets count UTF-16 units, so
  // a Chinese character such as 共 is one entry, not three bytes.
  for (size_t i = 0; i < label.attributedText()->length(); ++i) out.push_back(label.attributedText()->attributesAt(i).font->size);
  return out;
}

// A view's own size constraint is one without a second item. Setting a dimension again with the
// same relation only changes the constant of the existing constraint; another relation makes a new
// constraint that takes the old one's place.
TEST_F(CategoriesTest, SizeConstraintsAreReusedOrReplaced) {
  auto view = std::make_shared<uikit::View>();
  auto other = std::make_shared<uikit::View>();
  auto parent = std::make_shared<uikit::View>();
  parent->addSubview(view);
  parent->addSubview(other);
  // A width tied to another view is not the view's own width.
  view->pin(LayoutAttribute::Width, other, LayoutAttribute::Width);
  EXPECT_EQ(al_constraintForDimension(*view, LayoutAttribute::Width), nullptr);

  auto first = autoSetDimension(*view, LayoutAttribute::Width, 10);
  auto again = autoSetDimension(*view, LayoutAttribute::Width, 20);
  EXPECT_EQ(first, again);
  EXPECT_EQ(again->constant(), 20);
  // Setting a dimension also switches the view to constraint layout.
  EXPECT_FALSE(view->translatesAutoresizingMaskIntoConstraints);
  auto replaced = autoSetDimension(*view, LayoutAttribute::Width, 30, LayoutRelation::GreaterThanOrEqual);
  EXPECT_NE(replaced, first);
  size_t own = 0;
  // Each comparison adds 0 or 1. The width tied to the other view has a second item and is not
  // counted, so exactly one must remain after the replacement.
  for (const auto& c : view->constraints()) own += !c->hasSecondItem() && c->firstAttribute() == LayoutAttribute::Width;
  EXPECT_EQ(own, 1u);
  EXPECT_EQ(al_constraintForDimension(*view, LayoutAttribute::Width), replaced);

  autoSetDimension(*view, LayoutAttribute::Height, 5);
  // A constraint from the view to itself still has a second item, so the removal below must take
  // it as well.
  view->pin(LayoutAttribute::Left, view, LayoutAttribute::Right);  // not a size constraint
  autoRemoveSubviewsConstraint(*view);
  for (const auto& c : view->constraints()) EXPECT_FALSE(c->hasSecondItem());
}

TEST_F(CategoriesTest, CornersBordersHairlinesAndFrames) {
  uikit::View view(uikit::Rect{10, 10, 100, 40});
  // A negative radius becomes 0, yet clipping is switched on all the same.
  makeCorner(view, -3);
  EXPECT_EQ(layerCornerRadius(view), 0);
  EXPECT_TRUE(view.clipsToBounds());
  // The radius is half the width, 100 / 2 = 50, even though the view is only 40 high.
  makeRound(view);
  EXPECT_EQ(layerCornerRadius(view), 50);
  setLayerBorderWidth(view, 2);
  // A width of 0 is ignored and does not clear the border, so the 2 set before it stays.
  setLayerBorderWidth(view, 0);
  EXPECT_EQ(layerBorderWidth(view), 2);

  auto host = std::make_shared<uikit::View>(uikit::Rect{0, 0, 200, 44});
  // The line sits at the host's lower edge, 44 - 0.5 = 43.5, but its width comes from the screen,
  // 375 - 15 = 360, and not from the 200-wide host. The tag is what removeBotom looks for.
  addBotomWithOff(*host, 15);
  ASSERT_EQ(host->subviews().size(), 1u);
  EXPECT_EQ(host->subviews()[0]->tag, 1111);
  EXPECT_EQ(host->subviews()[0]->frame(), (uikit::Rect{15, 43.5, 375 - 15, 0.5}));
  EXPECT_TRUE(host->subviews()[0]->backgroundColor->sameAs(Color::rgb(219, 219, 219)));
  removeBotom(*host);
  // A second call finds no tagged view and must do nothing.
  removeBotom(*host);
  EXPECT_TRUE(host->subviews().empty());

  // Top hairline: full screen width at the top, no tag, so removeBotom leaves it.
  addTop(*host);
  ASSERT_EQ(host->subviews().size(), 1u);
  EXPECT_EQ(host->subviews()[0]->frame(), (uikit::Rect{0, 0, 375, 0.5}));
  removeBotom(*host);
  EXPECT_EQ(host->subviews().size(), 1u);
  // Taken out by hand, since the later subview counts start from an empty host.
  host->subviews()[0]->removeFromSuperview();

  // The gradient goes below the layers already there, framed like the view.
  host->layer()->addSublayer(std::make_shared<uikit::Layer>());
  graduaBeganColor(*host, Color::rgb(255, 0, 0), Color::rgb(0, 0, 255));
  ASSERT_EQ(host->layer()->sublayers().size(), 2u);
  auto gradient = std::dynamic_pointer_cast<uikit::GradientLayer>(host->layer()->sublayers()[0]);
  ASSERT_TRUE(gradient);
  // The gradient copies the view's frame, origin included. The host lies at the origin, so its
  // frame and bounds agree here.
  EXPECT_EQ(gradient->frame, host->frame());
  EXPECT_EQ(gradient->startPoint, (uikit::Point{0.5, 0}));
  EXPECT_EQ(gradient->endPoint, (uikit::Point{0.5, 1}));
  ASSERT_EQ(gradient->colors.size(), 2u);
  EXPECT_TRUE(gradient->colors[0].sameAs(Color::rgb(255, 0, 0)));

  // The height comes before the width in the arguments. Centred in 200 x 44: x = (200 - 50) / 2 =
  // 75 and y = (44 - 10) / 2 = 17.
  EXPECT_EQ(midFrameWithHeight(*host, 10, 50), (uikit::Rect{75, 17, 50, 10}));

  uikit::View moved(uikit::Rect{0, 5, 100, 20});
  // Setting an edge moves the view and keeps its size: x = 320 - 100 = 220, and for the bottom y =
  // 100 - 20 = 80.
  setFrameRight(moved, 320);
  EXPECT_EQ(moved.frame(), (uikit::Rect{220, 5, 100, 20}));
  setFrameBottom(moved, 100);
  EXPECT_EQ(moved.frame().y(), 80);
  host->addSubview(std::make_shared<uikit::Label>());
  // The search wants the exact class, by name or by template argument: a Label is not reported as
  // a View, although it derives from it.
  EXPECT_FALSE(containsSubViewOfClassType(*host, "View"));
  EXPECT_TRUE(containsSubViewOfClassType(*host, "Label"));
  EXPECT_FALSE(containsSubViewOfClassType<uikit::View>(*host));
  EXPECT_TRUE(containsSubViewOfClassType<uikit::Label>(*host));
  host->addSubview(std::make_shared<uikit::View>());
  removeSubviewsWithSubviewClass<uikit::Label>(*host);
  // Removing labels leaves the plain view alone, so the removal of a class does not reach up to
  // its base.
  EXPECT_EQ(host->subviews().size(), 1u);
  removeSubviewsWithSubviewClass<uikit::View>(*host);  // subclasses count here
  EXPECT_TRUE(host->subviews().empty());
}

TEST_F(CategoriesTest, YieldTextsSizeTheirRanges) {
  const Color red = Color::rgb(255, 0, 0);
  // Each row runs one helper on a new label and lists the font size expected for each unit. In
  // "currency", "5%+1%" has both percent signs at 24 and the rest, the plus included, at 49.
  // "wealth" takes the label's own font for the number, so the font is set before the call. In the
  // clamping row {0, 99} is cut to the three characters and {2, 50} to the last one, while {7, 2}
  // starts past the end and has no effect.
  struct Case {
    std::string name;
    std::function<void(uikit::Label&)> build;
    std::vector<double> sizes;
  } cases[] = {
      {"percent", [&](auto& l) { percentAttributedString(l, "7.5%", red); }, {24, 24, 24, 12}},
      {"currency", [&](auto& l) { currencyYieldAttributedString(l, "5%+1%", red); }, {49, 24, 49, 49, 24}},
      {"top", [&](auto& l) { topYieldAttributedString(l, "12%", red); }, {40, 40, 24}},
      {"list", [&](auto& l) { listYeildAttributedString(l, "12%", red); }, {28, 28, 28}},
      {"earned", [&](auto& l) { listEarnedAttributedString(l, "1.23", red); }, {28, 28, 28, 28}},
      {"wealth", [&](auto& l) { l.font = uikit::Font::system(30); wearthPercentAttributedString(l, "8%", red); }, {30, 16}},
      {"one character", [&](auto& l) { percentAttributedString(l, "%", red); }, {12}},
      {"ranges outside the text clamp",
       [&](auto& l) { attribuedString(l, "abc", red, {0, 99}, 20, red, {2, 50}, 10); }, {20, 20, 10}},
      {"special range beyond the end",
       [&](auto& l) { attribuedString(l, "abc", red, {0, 3}, 20, red, {7, 2}, 10); }, {20, 20, 20}},
  };
  for (const auto& c : cases) {
    uikit::Label label;
    c.build(label);
    EXPECT_EQ(sizes(label), c.sizes) << c.name;
  }
  // Setting an empty text after a real one must drop the old styled text and not leave it showing.
  uikit::Label cleared;
  percentAttributedString(cleared, "5%", red);
  percentAttributedString(cleared, "", red);
  EXPECT_TRUE(!cleared.attributedText() || cleared.attributedText()->empty());
  EXPECT_FALSE(createAttribuedString("", red, {0, 0}, 1, red, {0, 0}, 1));
}

TEST_F(CategoriesTest, LabelFittingAndVerticalAlignment) {
  uikit::Label label(uikit::Rect{5, 6, 300, 20});
  label.font = uikit::Font::system(10);
  label.setText("abcd");
  // Only the width is fitted; the origin and the height of 20 stay as they were.
  withToFit(label);
  EXPECT_EQ(label.frame(), (uikit::Rect{5, 6, uikit::TextMetrics::measure("abcd", label.font).width, 20}));

  uikit::Label three(uikit::Rect{0, 0, 300, 36});
  three.font = uikit::Font::system(10);
  three.numberOfLines = 3;
  three.setText("short");
  // The label may show three lines and the text uses one, so two filler lines, each a break and a
  // space, are appended. alignBottom puts the same number in front, each as a space and a break.
  alignTop(three);
  EXPECT_EQ(three.text(), "short\n \n ");
  uikit::Label bottom(uikit::Rect{0, 0, 300, 36});
  bottom.font = uikit::Font::system(10);
  bottom.numberOfLines = 3;
  bottom.setText("short");
  alignBottom(bottom);
  EXPECT_EQ(bottom.text(), " \n \nshort");
  uikit::Label full(uikit::Rect{0, 0, 300, 36});
  full.font = uikit::Font::system(10);
  full.numberOfLines = 3;
  full.setText("a\nb\nc");  // already fills its lines: nothing to add
  alignTop(full);
  alignBottom(full);
  EXPECT_EQ(full.text(), "a\nb\nc");
  uikit::Label twoLines(uikit::Rect{0, 0, 300, 36});
  twoLines.font = uikit::Font::system(10);
  twoLines.numberOfLines = 3;
  twoLines.setText("a\nb");  // its own break counts as a used line
  alignTop(twoLines);
  EXPECT_EQ(twoLines.text(), "a\nb\n ");
  uikit::Label unlimited(uikit::Rect{0, 0, 300, 36});
  // With numberOfLines at 0 there is no fixed count to fill up to, so no filler is added.
  unlimited.numberOfLines = 0;
  unlimited.setText("short");
  alignTop(unlimited);
  EXPECT_EQ(unlimited.text(), "short");

  uikit::Label coloured;
  coloured.setText("共3笔");
  // The text has three units, 共, 3 and 笔, so the match is at index 1.
  rangeStr(coloured, "3", Color::rgb(255, 0, 0));
  ASSERT_TRUE(coloured.attributedText());
  EXPECT_TRUE(coloured.attributedText()->attributesAt(1).color->sameAs(Color::rgb(255, 0, 0)));
  rangeStr(coloured, "x", Color::rgb(0, 255, 0));  // absent: nothing changes
  EXPECT_FALSE(coloured.attributedText()->attributesAt(0).color.has_value());

  // Several texts: the first occurrence of each non-empty one that has a colour.
  uikit::Label several;
  several.setText("共3笔共3元");
  // Texts and colours are paired by position. The empty text uses up the green, leaving 元 at index
  // 2 without a colour, and the second 3 at index 4 stays plain because only the first match
  // counts.
  rangestrArr(several, {"3", "", "元"}, {Color::rgb(255, 0, 0), Color::rgb(0, 255, 0)});
  ASSERT_TRUE(several.attributedText());
  const std::vector<bool> red{false, true, false, false, false, false};
  for (size_t i = 0; i < red.size(); ++i)
    EXPECT_EQ(several.attributedText()->attributesAt(i).color.has_value(), red[i]) << i;

  // Where the text ends, by alignment ("abcd" is 20 points wide at 10 points).
  struct Case {
    uikit::TextAlignment alignment;
    // The x at which the text ends, with the label's own x of 10 included. Centred, that is 10
    // plus half the label (100) plus half the text (10); right-aligned, it is the label's right
    // edge, 10 + 200.
    double end;
  } ends[] = {{uikit::TextAlignment::Left, 30},
              {uikit::TextAlignment::Natural, 30},
              {uikit::TextAlignment::Center, 10 + 10 + 100},
              {uikit::TextAlignment::Right, 210}};
  for (const auto& c : ends) {
    uikit::Label line(uikit::Rect{10, 0, 200, 20});
    line.font = uikit::Font::system(10);
    line.setText("abcd");
    line.textAlignment = c.alignment;
    EXPECT_EQ(textOff(line), c.end) << static_cast<int>(c.alignment);
  }
}

TEST_F(CategoriesTest, ButtonBackgroundsCornersAndNavigationButtons) {
  uikit::Button fresh(uikit::Rect{0, 0, 100, 40});
  // A button whose corner radius is still 0 gets 5; one that already has a radius keeps it, as the
  // second button shows with 8.
  configBgImageWithColor(fresh, Color::rgb(37, 145, 255), "买入");
  EXPECT_EQ(fresh.layer()->cornerRadius, 5);
  EXPECT_EQ(fresh.titleForState(uikit::Normal), "买入");
  // The disabled state has a background image of its own, a pale opaque colour and not the blue
  // passed in.
  auto disabled = fresh.backgroundImageForState(uikit::Disabled);
  ASSERT_TRUE(disabled);
  auto pixel = disabled->bitmap().pixel(0, 0);
  EXPECT_EQ((std::array<uint8_t, 4>{pixel[0], pixel[1], pixel[2], pixel[3]}), (std::array<uint8_t, 4>{182, 196, 206, 255}));
  EXPECT_TRUE(fresh.clipsToBounds());

  uikit::Button rounded(uikit::Rect{0, 0, 100, 40});
  rounded.layer()->cornerRadius = 8;
  configBgImageWithColor(rounded, Color::rgb(0, 0, 0));
  EXPECT_EQ(rounded.layer()->cornerRadius, 8);

  auto clear = newClearNavButtonWithTitle("完成");
  EXPECT_EQ(clear->actionCount(), 0u);
  // The title is measured at 16 points and 5 is added; stringWidthWithFont has already added 1 of
  // its own.
  EXPECT_EQ(clear->frame(), (uikit::Rect{0, 0, stringWidthWithFont("完成", uikit::Font::system(16), 44) + 5, 44}));
  int taps = 0;
  // The handler must be bound to TouchUpInside, so one sent event counts exactly one tap.
  auto back = newBackArrowNavButton([&](uikit::Control&) { ++taps; });
  EXPECT_EQ(back->frame(), (uikit::Rect{0, 0, 45, 45}));
  back->sendActions(uikit::TouchUpInside);
  EXPECT_EQ(taps, 1);
}

TEST_F(CategoriesTest, CardNumberTyping) {
  // `range` is where the typing happens, counted in the displayed text with its blanks. A full
  // field holds 19 digits and 4 blanks, hence location 23. `changed` is the helper's return value;
  // when it is false both the text and the caret must be left as they were.
  struct Case {
    std::string name;
    std::string before;
    uikit::TextRange range;
    std::string typed;
    bool changed;
    std::string after;
    // Caret = range location + range length + typed length + change in the number of blanks. Fifth
    // digit: 4 + 0 + 1 + 1 = 6. In the middle, one blank becomes two: 2 + 0 + 1 + 1 = 4. Over a
    // selection: 0 + 2 + 1 + 1 = 4.
    size_t caret;
  } cases[] = {
      {"fifth digit starts a group", "6222", {4, 0}, "5", true, "6222 5", 6},
      {"zero first", "", {0, 0}, "0", false, "", 0},
      {"full field", "6222 0200 1234 5678 901", {23, 0}, "2", false, "6222 0200 1234 5678 901", 0},
      // The caret moves by the change in blanks over the whole text, as the formula says.
      {"in the middle", "6222 0200", {2, 0}, "9", true, "6292 2020 0", 4},
      {"range beyond the text", "6222", {9, 0}, "5", false, "6222", 0},
      {"range running past the end", "6222", {3, 2}, "5", false, "6222", 0},
      // Typing over a selection inserts in front of it; the selected characters stay.
      {"over a selection", "6222", {0, 2}, "5", true, "5622 2", 4},
  };
  for (const auto& c : cases) {
    uikit::TextField field;
    field.setText(c.before);
    // The caret starts from a known 0, so the 0 expected in the refused rows shows that it was not
    // moved.
    field.setSelectedRange({0, 0});
    EXPECT_EQ(network::showCardNoWithSpace(field, c.range, c.typed), c.changed) << c.name;
    EXPECT_EQ(field.text(), c.after) << c.name;
    EXPECT_EQ(field.selectedRange(), (uikit::TextRange{c.caret, 0})) << c.name;
  }
}

TEST_F(CategoriesTest, HexColours) {
  const Color orange = Color::rgb(255, 128, 0);
  // Surrounding white space is dropped, then a leading "0x" and then a "#", so "0x#ff8000" is
  // accepted. Exactly six characters must remain, or the result is the clear colour. Each pair is
  // read up to its first character that is not a hex digit: "GG" gives 0 and "8G" gives 8.
  struct Case {
    std::string text;
    Color expected;
  } cases[] = {
      {"#FF8000", orange}, {"0xff8000", orange}, {"  ff8000 \n", orange}, {"#FFF", Color::clear()},
      {"", Color::clear()}, {"#FF80001", Color::clear()}, {"GG8000", Color::rgb(0, 128, 0)},
      {"8G8000", Color::rgb(8, 128, 0)}, {"#12345", Color::clear()}, {"0x#ff8000", orange},
  };
  for (const auto& c : cases) EXPECT_TRUE(colorWithHexString(c.text).sameAs(c.expected)) << c.text;
  EXPECT_EQ(colorWithHexString("#FF8000", 0.5).alpha, 0.5);
  EXPECT_EQ(getColorOpacity(orange, 0.2).alpha, 0.2);
}

TEST_F(CategoriesTest, FontsByWeight) {
  EXPECT_EQ(getSystemFontNameOfWeight("Thin"), ".SFUIText-Thin");
  // The choice depends on the system version: at 8.4 the thin font comes from the weight-based
  // system font, at 10.3.3 it is looked up by name. The version has to be set before each call.
  platform::Device::current().systemVersion = "8.4";
  EXPECT_EQ(thinSystemFontOfSize(12), uikit::Font::system(12, uikit::FontWeight::Thin));
  platform::Device::current().systemVersion = "10.3.3";
  EXPECT_EQ(thinSystemFontOfSize(12).name, ".SFUIText-Thin");
}

TEST_F(CategoriesTest, TrimmingAndLaunchImages) {
  uikit::Bitmap bitmap(6, 4);
  bitmap.setPixel(2, 1, {1, 2, 3, 255});
  // The second pixel is only partly opaque. Counting it, the kept area is x 2 to 3 and y 1 to 2,
  // so the insets (top, left, bottom, right) are 1, 2, 1, 2. When full opacity is required only
  // (2, 1) counts, and bottom and right each grow by one.
  bitmap.setPixel(3, 2, {1, 2, 3, 100});
  auto image = uikit::Image::fromBitmap(bitmap, 1);
  EXPECT_EQ(transparencyInsetsRequiringFullOpacity(*image, false), (uikit::EdgeInsets{1, 2, 1, 2}));
  EXPECT_EQ(transparencyInsetsRequiringFullOpacity(*image, true), (uikit::EdgeInsets{1, 2, 2, 3}));
  auto trimmed = imageByTrimmingTransparentPixels(image);
  EXPECT_EQ(trimmed->pixelWidth(), 2);
  EXPECT_EQ(trimmed->pixelHeight(), 2);
  auto clearImage = uikit::Image::fromBitmap(uikit::Bitmap(5, 5), 1);
  // With no visible pixel there is nothing to crop to, so the same image object comes back and not
  // an empty one.
  EXPECT_EQ(imageByTrimmingTransparentPixels(clearImage), clearImage);

  // A 2x image: the crop works in pixels, keeps the scale, and the padding is in points.
  uikit::Bitmap retina(8, 4);
  // The two opaque pixels span x 3 to 4 and y 1 to 2, a crop of 2 x 2 pixels.
  retina.setPixel(3, 1, {1, 2, 3, 255});
  retina.setPixel(4, 2, {1, 2, 3, 255});
  auto twice = uikit::Image::fromBitmap(retina, 2);
  struct Case {
    double padding;
    // Padding widens the left and right sides only. At scale 2, a padding of 0.5 points is one
    // pixel a side, so the width is 2 + 2 = 4, and a padding of 1 gives 2 + 4 = 6; the height
    // stays 2.
    int width, height;
  } crops[] = {{0, 2, 2}, {0.5, 4, 2}, {1, 6, 2}};
  for (const auto& c : crops) {
    auto out = imageByTrimmingTransparentPixels(twice, false, c.padding);
    EXPECT_EQ(out->pixelWidth(), c.width) << c.padding;
    EXPECT_EQ(out->pixelHeight(), c.height) << c.padding;
    EXPECT_EQ(out->scale(), 2) << c.padding;
  }
  auto padded = imageByTrimmingTransparentPixels(twice, false, 0.5);
  // The opaque pixel at (3, 1) is the crop's corner (0, 0), and one pixel of padding puts it at
  // (1, 0).
  EXPECT_EQ(padded->bitmap().pixel(1, 0)[3], 255);  // the kept pixel moved right by the padding
  uikit::Bitmap tiny(3, 3);
  // Without the size limit this would be cropped to a single pixel, so getting the same object
  // back proves that the limit applies.
  tiny.setPixel(1, 1, {1, 2, 3, 255});
  auto small = uikit::Image::fromBitmap(tiny, 2);  // 1.5 points wide: under 2 points stays whole
  EXPECT_EQ(imageByTrimmingTransparentPixels(small), small);

  auto root = sandboxRoot() / "bundle";
  fs::create_directories(root);
  std::ofstream(root / "Info.json") << R"({"UILaunchImages": [
      {"UILaunchImageSize": "{320, 568}", "UILaunchImageOrientation": "Portrait", "UILaunchImageName": "small"},
      {"UILaunchImageSize": "{375, 667}", "UILaunchImageOrientation": "Portrait", "UILaunchImageName": "medium"}]})";
  // The lookup reads the launch image list from the main bundle, so the root must point at the
  // written Info.json before the call. On the 375 x 667 screen only "medium" fits, and a landscape
  // request finds no entry.
  platform::Bundle::main().setRoot(root);
  uikit::Image::registerNamed("medium", uikit::Image::solid(Color::white(), {375, 667}));
  auto launch = imageLaunchImageForOrientation(false);
  ASSERT_TRUE(launch);
  EXPECT_EQ(launch->size(), (uikit::Size{375, 667}));
  EXPECT_FALSE(imageLaunchImageForOrientation(true));

  // Landscape swaps the screen's sides and needs a landscape entry.
  auto rotated = sandboxRoot() / "rotated";
  fs::create_directories(rotated);
  std::ofstream(rotated / "Info.json") << R"({"UILaunchImages": [
      {"UILaunchImageSize": "{375, 667}", "UILaunchImageOrientation": "Landscape", "UILaunchImageName": "unswapped"},
      {"UILaunchImageSize": "{667, 375}", "UILaunchImageOrientation": "Portrait", "UILaunchImageName": "sideways"},
      {"UILaunchImageSize": "{667, 375}", "UILaunchImageOrientation": "Landscape", "UILaunchImageName": "wide"}]})";
  platform::Bundle::main().setRoot(rotated);
  // The two wrong entries each fail one condition, size or orientation. They are registered with
  // sizes of their own so that a wrong pick gives a real image of the wrong size and does not pass
  // for a missing one.
  uikit::Image::registerNamed("sideways", uikit::Image::solid(Color::white(), {2, 2}));
  uikit::Image::registerNamed("unswapped", uikit::Image::solid(Color::white(), {1, 1}));
  uikit::Image::registerNamed("wide", uikit::Image::solid(Color::white(), {667, 375}));
  EXPECT_FALSE(imageLaunchImageForOrientation(false));
  auto wide = imageLaunchImageForOrientation(true);
  ASSERT_TRUE(wide);
  EXPECT_EQ(wide->size(), (uikit::Size{667, 375}));
  // The registry outlives the test, so names left in it could be found by later tests.
  uikit::Image::clearRegistered();
}

TEST_F(CategoriesTest, FileAndDirectorySizes) {
  auto dir = sandboxRoot() / "sizes";
  fs::create_directories(dir / "empty");
  fs::create_directories(dir / "a" / "b");
  // The files hold 5 and 3 bytes, so the whole tree adds up to 8. Directories and links add
  // nothing to that.
  std::ofstream(dir / "a" / "one") << "12345";
  std::ofstream(dir / "a" / "b" / "two") << "123";
  fs::create_directory_symlink(dir, dir / "a" / "loop");  // a cycle must not be walked
  EXPECT_EQ(foundation::getFileSize(dir / "a" / "one"), 5u);
  // getFileSize answers 0 for a directory as it does for a missing path; summing up a tree is left
  // to getDirectorySize.
  EXPECT_EQ(foundation::getFileSize(dir / "a"), 0u);
  EXPECT_EQ(foundation::getFileSize(dir / "missing"), 0u);
  EXPECT_EQ(foundation::getDirectorySize(dir / "empty"), 0u);
  EXPECT_EQ(foundation::getDirectorySize(dir), 8u);
  // Root can read a directory whatever its permission bits say, so this part only makes sense for
  // other users. The unreadable directory is skipped with its 3 bytes while the rest is still
  // counted: 8 - 3 = 5.
  if (geteuid() != 0) {
    fs::permissions(dir / "a" / "b", fs::perms::none);
    EXPECT_EQ(foundation::getDirectorySize(dir), 5u);
    // Access is given back so that the directory can be listed and deleted again.
    fs::permissions(dir / "a" / "b", fs::perms::owner_all);
  }
}

TEST_F(CategoriesTest, MeasuringAndCountdownHighlight) {
  const auto font = uikit::Font::system(10);
  EXPECT_EQ(stringWidthWithFont("abcd", font, 20), 20 + 1);  // 4 x 5 points, plus 1
  EXPECT_EQ(stringWidthWithFont("", font, 20), 0);
  EXPECT_EQ(stringWidthWithFont(std::nullopt, font, 20), 0);
  // Nine characters of 5 points need 45, more than the 25 allowed, so the text wraps at the blank.
  EXPECT_EQ(stringHeightWithFont("abcd abcd", font, 25), 24 + 1);  // two lines of 12
  EXPECT_EQ(stringHeightWithFont("", font, 25), 0);
  // Unlike the two helpers above, this one adds no extra point. The last argument is either a
  // bounding size or just a width.
  EXPECT_EQ(sizeWithFontSize("abcd", 10, uikit::Size{100, 100}), (uikit::Size{20, 12}));
  EXPECT_EQ(sizeWithFontSize("abcd abcd", 10, 25.0), (uikit::Size{20, 24}));

  // Digits are coloured in pairs from left to right. "12" is a pair and a lone "3" is not. In
  // "045" the pair is "04", and the 5 left over stays grey.
  auto text = getTimeArrrinbutedFont("剩12天3时045秒");
  const Color red{1, 0, 0, 1}, grey = Color::rgb(74, 74, 74);
  const std::vector<bool> highlighted{false, true, true, false, false, false, true, true, false, false};
  // This has to stop the test on a mismatch, because the loop reads attributes by index up to the
  // expected length.
  ASSERT_EQ(text.length(), highlighted.size());
  for (size_t i = 0; i < highlighted.size(); ++i) {
    auto attributes = text.attributesAt(i);
    EXPECT_TRUE(attributes.color->sameAs(highlighted[i] ? red : grey)) << i;
    EXPECT_EQ(attributes.font, uikit::Font::system(16)) << i;
  }

  // Any script's decimal digits pair up, as in the pattern; other numerals do not.
  struct Case {
    std::string text;
    // One entry for each UTF-16 unit; the full-width and Arabic-Indic digits used here take one
    // unit each, although they take several bytes in UTF-8.
    std::vector<bool> highlighted;
  } cases[] = {
      {"剩１２天", {false, true, true, false}},  // full-width digits
      {"١٢h", {true, true, false}},              // Arabic-Indic digits
      {"Ⅻ12", {false, true, true}},              // a Roman numeral is no digit
      {"1", {false}},
      {"", {}},
  };
  for (const auto& c : cases) {
    auto marked = getTimeArrrinbutedFont(c.text);
    ASSERT_EQ(marked.length(), c.highlighted.size()) << c.text;
    for (size_t i = 0; i < c.highlighted.size(); ++i)
      EXPECT_TRUE(marked.attributesAt(i).color->sameAs(c.highlighted[i] ? red : grey)) << c.text << " " << i;
  }
}

}  // namespace
}  // namespace qf::uikit
