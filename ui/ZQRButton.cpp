/*
 * Paints a rounded button by its state. The buttonType methods store a normal and a highlighted
 * colour through style, and state changes pick one of them; every such fill passes through
 * chageBackgounCorlor, where the disabled colour wins. The spinner is separate: showloadingView
 * adds it and blocks touches until endlodingView takes it away.
 */
#include "ui/ZQRButton.h"

#include "ui/categories/NSStringMeasure.h"

namespace qf::ui {

using uikit::Color;

ZQRButton::ZQRButton(uikit::Rect frame) : TKRoundedView(frame) { loadButton(); }

void ZQRButton::loadButton() {
  setFillColor(Color::white());
  setBorderColor(Color::clear());
  setCornerRadius(6);
  setBorderWidth(0.5);
  setRoundedCorners(15);
  setDrawnBordersSides(15);
  // Replaces the grey fallback, so a freshly loaded button uses RGB(181,195,206) when disabled.
  setDisEnabledButtonColor();
  if (!enabled()) chageBackgounCorlor(disEnabledColor());
}

Color ZQRButton::disEnabledColor() {
  // Reached with no value after setDisEnabledColor was given none; the fallback is then stored.
  if (!disEnabledColor_) disEnabledColor_ = Color::rgb(204, 204, 204);
  return *disEnabledColor_;
}

void ZQRButton::setDisEnabledButtonColor() {
  disEnabledColor_ = Color::rgb(181, 195, 206);
  setTitleColor(Color::white(0.7), uikit::Disabled);
}

void ZQRButton::setEnabled(bool enabled) {
  // The base goes first because chageBackgounCorlor reads enabled() to choose the fill.
  TKRoundedView::setEnabled(enabled);
  chageBackgounCorlor(enabled ? backGroudColor : disEnabledColor());
}

void ZQRButton::setHighlighted(bool highlighted) {
  TKRoundedView::setHighlighted(highlighted);
  chageBackgounCorlor(highlighted ? heightColor : backGroudColor);
}

void ZQRButton::chageBackgounCorlor(std::optional<Color> color) {
  Color c = color.value_or(Color::clear());
  // Lets a highlight change on a disabled button leave its disabled fill alone.
  setFillColor(enabled() ? c : disEnabledColor());
  setNeedsDisplay();
}

// Stores colours without repainting the fill, so each caller follows with chageBackgounCorlor.
void ZQRButton::style(Color normal, Color highlighted, Color title, Color titleHighlighted) {
  backGroudColor = normal;
  heightColor = highlighted;
  setTitleColor(title, uikit::Normal);
  setTitleColor(titleHighlighted, uikit::Highlighted);
}

void ZQRButton::buttonType_lightYellow() {
  style(Color::rgb(255, 168, 1), Color::rgb(228, 156, 1), Color::white(), Color::white(0.7));
  chageBackgounCorlor(backGroudColor);
}

void ZQRButton::buttonType_white() {
  style(Color::white(), Color::rgb(245, 245, 245), Color::rgb(31, 146, 249), Color::rgb(31, 146, 249, 0.7));
  setBorderColor(Color::rgb(219, 219, 219));
  chageBackgounCorlor(backGroudColor);
}

void ZQRButton::buttonType_blue() {
  style(Color::rgb(37, 145, 255), Color::rgb(20, 129, 239), Color::white(), Color::white(0.7));
  chageBackgounCorlor(backGroudColor);
}

void ZQRButton::buttonType_active() {
  style(Color::rgb(248, 231, 28), Color::rgb(248, 231, 28, 0.7), Color::rgb(74, 74, 74), Color::white(0.7));
  chageBackgounCorlor(backGroudColor);
}

void ZQRButton::showloadingView() {
  if (!layerView_) {
    // Placed once, 5 points left of the centred title.
    double textWidth = uikit::stringWidthWithFont(currentTitle(), titleLabel()->font, 30);
    double w = frame().width(), h = frame().height();
    // With a width of 200 and a title 60 wide, x is 100 - 30 - 5 - 30 = 35: the spinner ends at 65
    // and the title starts at 70. A later title change does not move it.
    layerView_ = std::make_shared<CicleView>(uikit::Rect{w / 2 - textWidth / 2 - 5 - 30, h / 2 - 15, 30, 30});
  }
  // Outside the check above, since endlodingView removes the spinner from the button but keeps the
  // object for reuse.
  addSubview(layerView_);
  CicleView::rotation(*layerView_->layer());
  // Stops further taps while waiting; each call needs a matching endlodingView to make the button
  // respond again.
  userInteractionEnabled = false;
}

void ZQRButton::endlodingView() {
  if (layerView_) layerView_->removeFromSuperview();
  userInteractionEnabled = true;
}

void ZQRButton::noneCorners() {
  setRoundedCorners(0);
  setDrawnBordersSides(0);
}

}  // namespace qf::ui
