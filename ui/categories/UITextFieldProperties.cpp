/*
 * Sets a text field's look, clear button, return key and placeholder in one call, overwriting
 * earlier values; the content is centred vertically whatever the arguments, and the text already
 * entered is not assigned.
 */
#include "ui/categories/UITextFieldProperties.h"

namespace qf::uikit {

void setProperties(uikit::TextField& field, double size, uikit::Color textColor, uikit::TextAlignment alignment,
                   uikit::TextField::ViewMode clearButtonMode, uikit::ReturnKeyType returnKey,
                   const std::string& placeholder, std::optional<uikit::Color> backgroundColor) {
  field.backgroundColor = backgroundColor;
  field.textAlignment = alignment;
  field.textColor = textColor;
  field.contentVerticalAlignment = uikit::ContentVerticalAlignment::Center;
  field.font = uikit::Font::system(size);
  field.clearButtonMode = clearButtonMode;
  field.returnKeyType = returnKey;
  field.placeholder = placeholder;
}

}  // namespace qf::uikit
