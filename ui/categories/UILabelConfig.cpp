/*
 * Adjusts a label's width to its text, keeping the rest of its frame, and works out from the
 * measured text width and the alignment where the text ends.
 */
#include "ui/categories/UILabelConfig.h"

#include "platform/ui/Screen.h"
#include "platform/ui/TextMetrics.h"
#include "ui/categories/UIViewLocation.h"

namespace qf::uikit {

void withToFit(uikit::Label& label) {
  const auto before = label.frame();
  label.sizeToFit();
  label.setFrame({before.x(), before.y(), label.frame().width(), before.height()});
}

double textOff(const uikit::Label& label) {
  const double w = uikit::TextMetrics::measure(label.text(), label.font, uikit::Screen::width(), 0).width;
  switch (label.textAlignment) {
    case uikit::TextAlignment::Center:
      // A 40-point text centred in a 100-point label at x 10 ends at 10 + 20 + 50 = 80.
      return viewX(label) + w / 2 + viewWidth(label) / 2;
    case uikit::TextAlignment::Right:
      return viewMaxX(label);
    default:
      return viewX(label) + w;
  }
}

}  // namespace qf::uikit
