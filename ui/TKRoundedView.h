#pragma once

#include "platform/ui/Button.h"
#include "platform/ui/DrawingContext.h"

namespace qf::ui {

// A button that draws its own rounded, bordered background: chosen corners
// get an arc, chosen sides a border line.
class TKRoundedView : public uikit::Button {
 public:
  // Corner bits.
  static constexpr unsigned kTopRight = 1, kBottomRight = 2, kBottomLeft = 4, kTopLeft = 8;
  // Side bits.
  static constexpr unsigned kRight = 1, kLeft = 2, kTop = 4, kBottom = 8;

  explicit TKRoundedView(uikit::Rect frame = {});
  std::string className() const override { return "TKRoundedView"; }

  unsigned roundedCorners() const { return roundedCorners_; }
  void setRoundedCorners(unsigned corners);
  unsigned drawnBordersSides() const { return drawnBordersSides_; }
  void setDrawnBordersSides(unsigned sides);
  uikit::Color fillColor() const { return fillColor_; }
  void setFillColor(uikit::Color color);
  uikit::Color borderColor() const { return borderColor_; }
  void setBorderColor(uikit::Color color);
  double borderWidth() const { return borderWidth_; }
  void setBorderWidth(double width);
  double cornerRadius() const { return cornerRadius_; }
  void setCornerRadius(double radius);

  void drawRect(uikit::DrawingContext& context, const uikit::Rect& rect) override;
  // The outline, clockwise from the left side's middle. With `respectDrawnBorder`
  // the sides not drawn are left out (the path so far is stroked there).
  void addPathToContext(uikit::DrawingContext& context, const uikit::Rect& rect, bool respectDrawnBorder) const;

 private:
  unsigned roundedCorners_ = 15;
  unsigned drawnBordersSides_ = 15;
  uikit::Color fillColor_ = uikit::Color::white();
  uikit::Color borderColor_ = uikit::Color::clear();
  double borderWidth_ = 1;
  double cornerRadius_ = 15;
};

}  // namespace qf::ui
