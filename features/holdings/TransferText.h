#pragma once

#include <optional>

#include "platform/ui/AttributedString.h"

namespace qf::holdings {

// Text attributes with a colour and a font, either left unset.
inline uikit::TextAttributes textAttributes(std::optional<uikit::Color> color, std::optional<uikit::Font> font = {}) {
  uikit::TextAttributes attributes;
  attributes.color = color;
  attributes.font = font;
  return attributes;
}

}  // namespace qf::holdings
