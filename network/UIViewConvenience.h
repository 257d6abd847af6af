#pragma once

#include "platform/ui/View.h"

namespace qf::network {

// Frame setters that change one part of the frame.
void setFrameX(uikit::View& v, double x);
void setFrameY(uikit::View& v, double y);
void setFrameWidth(uikit::View& v, double width);
void setFrameHeight(uikit::View& v, double height);
inline double frameRight(const uikit::View& v) { return v.frame().x() + v.frame().width(); }
inline double frameBottom(const uikit::View& v) { return v.frame().y() + v.frame().height(); }
// Moves the view so its right (bottom) edge is at the value; the size stays.
void setFrameRight(uikit::View& v, double right);
void setFrameBottom(uikit::View& v, double bottom);
// A rectangle of the size centred in the view's own size.
uikit::Rect midFrameWithHeight(const uikit::View& v, double height, double width);
// A direct subview whose class is exactly the named one (subclasses do not count).
bool containsSubViewOfClassType(const uikit::View& v, const std::string& className);
void removeAllSubViews(uikit::View& v);

}  // namespace qf::network
