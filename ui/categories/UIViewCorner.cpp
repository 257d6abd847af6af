/*
 * Styles a view through its layer (corners, border, gradient) and adds or removes thin separator
 * lines as subviews. The corner setters all end in makeCorner, and the bottom line is found again
 * by its tag.
 */
#include "ui/categories/UIViewCorner.h"

#include "platform/ui/GradientLayer.h"
#include "platform/ui/Screen.h"

namespace qf::uikit {

namespace {

std::shared_ptr<uikit::View> hairline(uikit::Rect frame) {
  auto line = std::make_shared<uikit::View>(frame);
  line->backgroundColor = uikit::Color::rgb(219, 219, 219);
  return line;
}

}  // namespace

void makeCorner(uikit::View& v, double radius) {
  // Clipping stays on even for a radius of 0; no function here turns it off.
  v.setClipsToBounds(true);
  v.layer()->cornerRadius = radius > 0 ? radius : 0;
}

// The radius is taken from the frame at the time of the call, so a later resize needs another
// call. A 40 by 40 view gets 20, a full circle.
void makeRound(uikit::View& v) { makeCorner(v, v.frame().width() / 2); }

void makeRoundHeight(uikit::View& v) { makeCorner(v, v.frame().height() / 2); }

double layerCornerRadius(const uikit::View& v) { return v.layer()->cornerRadius; }

void setLayerCornerRadius(uikit::View& v, double radius) { makeCorner(v, radius); }

double layerBorderWidth(const uikit::View& v) { return v.layer()->borderWidth; }

void setLayerBorderWidth(uikit::View& v, double width) {
  if (width > 0) v.layer()->borderWidth = width;
}

uikit::Color layerBorderColor(const uikit::View& v) { return v.layer()->borderColor; }

void setLayerBorderColor(uikit::View& v, uikit::Color color) { v.layer()->borderColor = color; }

void graduaBeganColor(uikit::View& v, uikit::Color begin, uikit::Color end) {
  auto gradient = std::make_shared<uikit::GradientLayer>();
  gradient->colors = {begin, end};
  gradient->startPoint = {0.5, 0};
  gradient->endPoint = {0.5, 1};
  gradient->borderWidth = 0;
  gradient->frame = v.frame();
  v.layer()->insertSublayer(gradient, 0);
}

void addTop(uikit::View& v) { v.addSubview(hairline({0, 0, uikit::Screen::width(), 0.5})); }

void addBotom(uikit::View& v) { addBotomWithOff(v, 0); }

void addBotomWithOff(uikit::View& v, double offset) {
  // The length comes from the screen, not the view: on a screen 320 wide, offset 15 gives a line
  // from 15 to 320. In a view 44 high it sits at y 43.5.
  auto line = hairline({offset, v.frame().height() - 0.5, uikit::Screen::width() - offset, 0.5});
  line->tag = kBottomLineTag;
  v.addSubview(line);
}

void removeBotom(uikit::View& v) {
  for (const auto& subview : v.subviews()) {
    if (subview->tag == kBottomLineTag) {
      subview->removeFromSuperview();
      // Only the first tagged line goes, and the loop ends before it steps on through subviews
      // just changed.
      return;
    }
  }
}

}  // namespace qf::uikit
