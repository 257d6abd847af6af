/*
 * Switches a key's background between its two colours, then tells the stored callback, if there is
 * one, true for a press and false for a release.
 */
#include "ui/KeyView.h"

namespace qf::ui {

KeyView::KeyView(uikit::Rect frame) : View(frame) { backgroundColor = nomolColor(); }

void KeyView::setNomolColor(uikit::Color color) {
  nomolColor_ = color;
  backgroundColor = color;
}

void KeyView::setHightLightBackgroundColor() {
  backgroundColor = hightLightColor();
  if (touchDown_) touchDown_(true);
}

void KeyView::setNormalBackgroudColor() {
  backgroundColor = nomolColor();
  if (touchDown_) touchDown_(false);
}

}  // namespace qf::ui
