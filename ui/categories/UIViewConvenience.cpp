/*
 * Changes one part of a view's frame by reading the whole frame and setting it back with the rest
 * unchanged, and looks through or clears direct subviews.
 */
#include "ui/categories/UIViewConvenience.h"

namespace qf::uikit {

void setFrameX(uikit::View& v, double x) {
  auto f = v.frame();
  v.setFrame({x, f.y(), f.width(), f.height()});
}

void setFrameY(uikit::View& v, double y) {
  auto f = v.frame();
  v.setFrame({f.x(), y, f.width(), f.height()});
}

void setFrameWidth(uikit::View& v, double width) {
  auto f = v.frame();
  v.setFrame({f.x(), f.y(), width, f.height()});
}

void setFrameHeight(uikit::View& v, double height) {
  auto f = v.frame();
  v.setFrame({f.x(), f.y(), f.width(), height});
}

void setFrameOrigin(uikit::View& v, uikit::Point origin) { v.setFrame({origin, v.frame().size}); }

void setFrameSize(uikit::View& v, uikit::Size size) { v.setFrame({v.frame().origin, size}); }

void setFrameRight(uikit::View& v, double right) { setFrameX(v, right - v.frame().width()); }

// The height is read first and kept: a bottom of 100 with height 30 gives y 70.
void setFrameBottom(uikit::View& v, double bottom) { setFrameY(v, bottom - v.frame().height()); }

// Height comes before width here, the reverse of Rect. In a view 100 wide, a width of 40 starts at
// x 30; a larger size gives negative origins.
uikit::Rect midFrameWithHeight(const uikit::View& v, double height, double width) {
  const auto f = v.frame();
  return {(f.width() - width) / 2, (f.height() - height) / 2, width, height};
}

bool containsSubViewOfClassType(const uikit::View& v, const std::string& className) {
  for (const auto& subview : v.subviews())
    if (subview->className() == className) return true;
  return false;
}

void removeAllSubViews(uikit::View& v) { v.removeAllSubviews(); }

}  // namespace qf::uikit
