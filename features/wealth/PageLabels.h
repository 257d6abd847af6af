#pragma once

#include <memory>
#include <string>

#include "platform/ui/Label.h"

namespace qf::wealth {

// A label of the product pages: system font of the size, its colour and
// alignment on a clear background, with its first text.
inline std::shared_ptr<uikit::Label> pageLabel(uikit::Rect frame, double size, uikit::Color color,
                                               uikit::TextAlignment alignment = uikit::TextAlignment::Left,
                                               const std::string& text = "") {
  auto label = std::make_shared<uikit::Label>(frame);
  label->backgroundColor = uikit::Color::clear();
  label->font = uikit::Font::system(size);
  label->textColor = color;
  label->textAlignment = alignment;
  if (!text.empty()) label->setText(text);
  return label;
}

}  // namespace qf::wealth
