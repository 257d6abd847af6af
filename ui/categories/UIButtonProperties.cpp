/*
 * Styles a button's title in one call; the text is set for the normal state only, the colours for
 * normal and selected.
 */
#include "ui/categories/UIButtonProperties.h"

namespace qf::uikit {

void setProperties(uikit::Button& button, uikit::Color color, uikit::Color selectedColor, const std::string& text,
                   double textSize) {
  button.setTitleColor(color, uikit::Normal);
  button.setTitleColor(selectedColor, uikit::Selected);
  button.setTitle(text, uikit::Normal);
  button.titleLabel()->font = uikit::Font::system(textSize);
}

}  // namespace qf::uikit
