/*
 * Checks drawing, shape layers, text measuring, HTML conversion and images by reading back
 * recorded or computed values, with no screen to compare. A view's drawing code runs during layout
 * and leaves a list of operations, which the tests compare point by point. Text sizes follow from
 * simple arithmetic on the font size, so expected widths and heights can be worked out by hand.
 * Image tests start from a small bitmap and check that derived images keep or change just the
 * pixels, scale and orientation they should.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "platform/ui/DrawingContext.h"
#include "platform/ui/HtmlText.h"
#include "platform/ui/Image.h"
#include "platform/ui/Label.h"
#include "platform/ui/ShapeLayer.h"
#include "platform/ui/TextMetrics.h"
#include "platform/ui/View.h"
#include "tests/platform/ui/UiFixture.h"

namespace qf::uikit::test {
namespace {

using Kind = PathElement::Kind;

// Draws a small curve the way a chart does: a polyline through value
// points, an arc marker on the last one, stroked round and dashed.
class CurveView : public View {
 public:
  using View::View;
  std::vector<double> values{1, 3, 2};
  void drawRect(DrawingContext& ctx, const Rect& r) override {
    // Needs at least two values, since the gap count is the divisor. With three values and a width
    // of 100, the step is 100 / 2 = 50.
    double step = r.width() / static_cast<double>(values.size() - 1);
    // Flips the axis, because y grows downward, and puts the value 4 at the top edge. At height
    // 40, the value 1 lands at 40 - 40 * 1 / 4 = 30, and 3 lands at 10.
    auto y = [&](double v) { return r.height() - r.height() * v / 4; };
    ctx.setStrokeColor(Color::rgb(33, 143, 255));
    ctx.setLineWidth(2);
    ctx.setLineCap(LineCap::Round);
    ctx.setLineDash({4, 2});
    ctx.moveTo({0, y(values[0])});
    for (size_t i = 1; i < values.size(); ++i) ctx.lineTo({step * static_cast<double>(i), y(values[i])});
    // Stroking also ends the current path. The arc below therefore starts a fresh one, and the
    // fill operation holds two elements, not the polyline as well.
    ctx.strokePath();
    ctx.setFillColor(Color::white());
    ctx.addArc({r.width(), y(values.back())}, 2.5, 0, 2 * std::acos(-1.0), true);
    ctx.closePath();
    ctx.fillPath();
  }
};

class GraphicsTest : public UiFixture {};

TEST_F(GraphicsTest, DrawRectRecordsPathsWithTheStateAtFillAndStroke) {
  auto v = std::make_shared<CurveView>(Rect{0, 0, 100, 40});
  // Layout is what triggers drawing, so the operations can be read only after this call.
  v->layoutIfNeeded();
  const auto& ops = v->lastDrawing().operations();
  ASSERT_EQ(ops.size(), 2u);
  EXPECT_EQ(ops[0].kind, DrawingContext::Operation::Kind::Stroke);
  ASSERT_EQ(ops[0].path.size(), 3u);
  EXPECT_EQ(ops[0].path[0].kind, Kind::MoveTo);
  EXPECT_EQ(ops[0].path[0].point, Point(0, 30));
  EXPECT_EQ(ops[0].path[1].point, Point(50, 10));
  EXPECT_EQ(ops[0].path[2].point, Point(100, 20));
  // Each operation carries the drawing state it was made with. The white fill colour set later for
  // the marker has no effect on this stroke.
  EXPECT_EQ(ops[0].state.strokeColor, Color::rgb(33, 143, 255));
  EXPECT_EQ(ops[0].state.lineWidth, 2);
  EXPECT_EQ(ops[0].state.lineCap, LineCap::Round);
  EXPECT_EQ(ops[0].state.dash, (std::vector<double>{4, 2}));

  EXPECT_EQ(ops[1].kind, DrawingContext::Operation::Kind::Fill);
  ASSERT_EQ(ops[1].path.size(), 2u);
  EXPECT_EQ(ops[1].path[0].kind, Kind::Arc);
  EXPECT_EQ(ops[1].path[0].center, Point(100, 20));
  EXPECT_EQ(ops[1].path[0].radius, 2.5);
  EXPECT_EQ(ops[1].path[1].kind, Kind::Close);
  EXPECT_EQ(ops[1].state.fillColor, Color::white());

  // Drawing runs again only when asked for.
  v->values = {0, 4};
  // Assigning the field marks nothing as dirty, so this layout keeps the old recording, whose
  // second point is still (50, 10).
  v->layoutIfNeeded();
  EXPECT_EQ(v->lastDrawing().operations()[0].path[1].point, Point(50, 10));
  v->setNeedsDisplay();
  v->layoutIfNeeded();
  // Two values make one step of the full width, 100 / 1, and the value 4 gives 40 - 40 = 0.
  EXPECT_EQ(v->lastDrawing().operations()[0].path[1].point, Point(100, 0));
}

TEST_F(GraphicsTest, ShapeLayersKeepPathsAndAnimationsByKey) {
  auto host = std::make_shared<View>(Rect{0, 0, 100, 100});
  auto line = std::make_shared<ShapeLayer>();
  BezierPath p;
  p.moveTo({0, 10});
  p.lineTo({20, 5});
  line->path = p;
  line->strokeColor = Color::rgb(33, 143, 255);
  // Clears the optional fill, leaving the layer with a stroke colour alone.
  line->fillColor.reset();
  host->layer()->addSublayer(line);
  LayerAnimation draw;
  draw.keyPath = "strokeEnd";
  draw.from = 0.0;
  draw.to = 1.0;
  draw.duration = 3;
  line->addAnimation(draw, "draw");
  LayerAnimation spin;
  spin.keyPath = "transform.rotation.z";
  spin.repeatCount = 1000;
  line->addAnimation(spin, "rotationAnimation");
  draw.duration = 1;
  line->addAnimation(draw, "draw");  // same key replaces

  ASSERT_NE(line->animationForKey("draw"), nullptr);
  EXPECT_EQ(line->animationForKey("draw")->duration, 1);
  EXPECT_EQ(std::get<double>(line->animationForKey("draw")->to), 1.0);
  // Replacing an animation also moves its key to the end: "draw" was added first, yet it is listed
  // after the rotation once it has been added again.
  EXPECT_EQ(line->animationKeys(), (std::vector<std::string>{"rotationAnimation", "draw"}));
  line->removeAnimation("draw");
  EXPECT_EQ(line->animationForKey("draw"), nullptr);
  line->removeAllAnimations();
  EXPECT_TRUE(line->animationKeys().empty());
  // Removing animations leaves the layer's own path untouched.
  EXPECT_EQ(line->path.elements().back().point, Point(20, 5));
  line->removeFromSuperlayer();
  EXPECT_TRUE(host->layer()->sublayers().empty());
}

TEST_F(GraphicsTest, TextMetricsTable) {
  // A maxLines of 0 sets no limit; a positive one cuts the measured height to that many lines.
  struct Case {
    const char* text;
    double size;
    double maxWidth;
    int maxLines;
    Size expected;
  };
  const double inf = TextMetrics::kUnbounded;
  // A Latin character is half the font size wide, a CJK character the full size, and a line is 1.2
  // times the size high. So "abcd" at 10 gives 4 * 5 = 20 by 12, and two CJK characters at 18 give
  // 36 by 21.6. The width is that of the longest line: "line22" gives 6 * 5 = 30.
  const Case cases[] = {
      {"", 14, inf, 0, {0, 0}},
      {"abcd", 10, inf, 0, {20, 12}},
      {"确定", 18, inf, 0, {36, 21.6}},
      {"a😀", 10, inf, 0, {15, 12}},               // the emoji is two units
      {"12.5%", 24, inf, 0, {60, 28.8}},
      {"line1\nline22", 10, inf, 0, {30, 24}},
      {"aaaa bbbb cccc", 10, 50, 0, {45, 24}},       // wraps after the blank that fits
      {"aaaa bbbb cccc", 10, 50, 1, {45, 12}},       // the first line kept
      {"aaaaaaaaaa", 10, 20, 0, {20, 36}},           // no blank: breaks inside the word
      {"确定取消确定", 10, 25, 0, {20, 36}},          // breaks between CJK characters
  };
  for (const auto& c : cases) {
    Size s = TextMetrics::measure(c.text, Font::system(c.size), c.maxWidth, c.maxLines);
    // Heights such as 21.6 have no exact binary form, hence the small tolerance.
    EXPECT_NEAR(s.width, c.expected.width, 1e-9) << c.text;
    EXPECT_NEAR(s.height, c.expected.height, 1e-9) << c.text;
  }
  // The blank at the break belongs to neither line, which is why the wrapped width above is 9 * 5
  // = 45 and not 50.
  EXPECT_EQ(TextMetrics::lines("aaaa bbbb cccc", Font::system(10), 50), (std::vector<std::string>{"aaaa bbbb", "cccc"}));

  // Attributed runs use their own sizes: "12.5" at 24, "%" at 12.
  AttributedString yield("12.5%");
  yield.addFont({0, 4}, Font::system(24));
  yield.addFont({4, 1}, Font::system(12));
  Size s = TextMetrics::measure(yield, Font::system(17));
  EXPECT_DOUBLE_EQ(s.width, 4 * 12 + 6);
  // The tallest run sets the line height. The base font of 17 plays no part, since the two runs
  // cover all five characters.
  EXPECT_DOUBLE_EQ(s.height, 24 * 1.2);

  // A label sizes to fit with these metrics.
  auto label = std::make_shared<Label>(Rect{5, 5, 1, 20});
  label->font = Font::system(16);
  label->setText("知道了");
  label->sizeToFit();
  // The origin stays and both dimensions are replaced: three CJK characters at 16 give 48, and one
  // line gives 16 * 1.2 = 19.2.
  EXPECT_EQ(label->frame(), Rect(5, 5, 48, 19.2));
}

TEST_F(GraphicsTest, HtmlBecomesAttributedText) {
  auto text = HtmlText::toAttributedString(
      "<p>Rate  <b>5.2</b><font color=\"#ff8000\">%</font></p><p>see <a href=\"https://x.test/a\">terms</a>"
      "<br>&amp; <span style=\"color: rgb(0,0,255); font-size: 20px\">more</span></p><script>x()</script>",
      Font::system(14), Color::rgb(51, 51, 51));
  // Two blanks collapse into one, a paragraph end and a br each become one line end, the entity is
  // decoded, and the script's content is dropped.
  EXPECT_EQ(text.string(), "Rate 5.2%\nsee terms\n& more");
  EXPECT_EQ(text.attributesAt(0).color, Color::rgb(51, 51, 51));
  // Indexes count in the converted string: 5 is the first digit of "5.2", 8 the percent sign, 14
  // the start of "terms" and 22 the start of "more".
  EXPECT_EQ(text.attributesAt(5).font->weight, FontWeight::Bold);
  EXPECT_EQ(text.attributesAt(8).color, Color::rgb(255, 128, 0));
  EXPECT_EQ(text.attributesAt(14).custom.at("link"), "https://x.test/a");
  EXPECT_EQ(text.attributesAt(22).color, Color::rgb(0, 0, 255));
  EXPECT_EQ(text.attributesAt(22).font->size, 20);

  EXPECT_EQ(HtmlText::toAttributedString("").string(), "");
  EXPECT_EQ(HtmlText::toAttributedString("<b>unclosed <i>tags").string(), "unclosed tags");
}

TEST_F(GraphicsTest, AnOrientationTurnsTheShownSizeNotThePixels) {
  Bitmap b(2, 3);
  b.setPixel(1, 2, {9, 8, 7, 255});
  auto img = Image::fromBitmap(b, 2);
  ASSERT_TRUE(img);
  EXPECT_EQ(img->orientation(), Image::Orientation::Up);
  using O = Image::Orientation;
  struct Case {
    O orientation;
    Size shown;
  };
  // Two by three pixels at scale 2 show as 1 by 1.5 points. The four Left and Right orientations
  // swap these sides, while Up, Down and their mirrored forms keep them.
  for (const auto& c : {Case{O::Up, {1, 1.5}}, Case{O::Down, {1, 1.5}}, Case{O::UpMirrored, {1, 1.5}},
                        Case{O::DownMirrored, {1, 1.5}}, Case{O::Left, {1.5, 1}}, Case{O::Right, {1.5, 1}},
                        Case{O::LeftMirrored, {1.5, 1}}, Case{O::RightMirrored, {1.5, 1}}}) {
    auto turned = img->withOrientation(c.orientation);
    EXPECT_EQ(turned->orientation(), c.orientation);
    EXPECT_EQ(turned->size(), c.shown) << static_cast<int>(c.orientation);
    EXPECT_EQ(turned->bitmap(), b);
    // The pixel width stays that of the stored bitmap even where the shown sides are swapped.
    EXPECT_EQ(turned->pixelWidth(), 2);
    // Turning an already turned picture again starts from its pixels.
    EXPECT_EQ(turned->withOrientation(O::Up)->size(), img->size());
  }
  EXPECT_EQ(img->orientation(), O::Up) << "the original stays as it was";
}

TEST_F(GraphicsTest, ImagePixelsReadBackAsMadeAndTintKeepsTheShape) {
  Bitmap b(3, 2);
  b.setPixel(0, 0, {255, 0, 0, 255});
  b.setPixel(2, 1, {0, 0, 255, 128});
  auto img = Image::fromBitmap(b, 2);
  ASSERT_NE(img, nullptr);
  EXPECT_EQ(img->size(), (Size{1.5, 1}));
  EXPECT_EQ(img->scale(), 2);
  EXPECT_EQ(img->bitmap(), b);
  EXPECT_FALSE(img->isOpaque());

  auto tinted = img->tinted(Color::white());
  EXPECT_EQ(tinted->bitmap().pixel(0, 0), (std::array<uint8_t, 4>{255, 255, 255, 255}));
  // Tinting replaces the colour but keeps each pixel's alpha, so the half-clear pixel stays at 128
  // and the untouched one below stays at 0.
  EXPECT_EQ(tinted->bitmap().pixel(2, 1), (std::array<uint8_t, 4>{255, 255, 255, 128}));
  EXPECT_EQ(tinted->bitmap().pixel(1, 0)[3], 0);
  EXPECT_EQ(tinted->scale(), 2);

  // Only column 2 and row 1 lie inside the 3 by 2 bitmap, so the requested 5 by 5 shrinks to a
  // single pixel.
  auto crop = img->cropped(2, 1, 5, 5);  // clamped to the image
  ASSERT_NE(crop, nullptr);
  EXPECT_EQ(crop->pixelWidth(), 1);
  EXPECT_EQ(crop->bitmap().pixel(0, 0), (std::array<uint8_t, 4>{0, 0, 255, 128}));
  // A crop that starts wholly outside has nothing left after clamping and gives null, as does a
  // bitmap with a zero side below.
  EXPECT_EQ(img->cropped(9, 9, 1, 1), nullptr);

  auto solid = Image::solid(Color::rgb(17, 123, 206), {375, 64});
  EXPECT_TRUE(solid->isOpaque());
  EXPECT_EQ(solid->bitmap().pixel(374, 63), (std::array<uint8_t, 4>{17, 123, 206, 255}));
  EXPECT_EQ(Image::fromBitmap(Bitmap(0, 4)), nullptr);

  EXPECT_FALSE(Image::exists("no-such-image"));
  Image::registerNamed("refresh3", Image::solid(Color::black(), {22, 22}));
  ASSERT_TRUE(Image::exists("refresh3"));
  EXPECT_EQ(Image::named("refresh3")->name(), "refresh3");
}

}  // namespace
}  // namespace qf::uikit::test
