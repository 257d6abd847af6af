#pragma once

#include <string>
#include <typeinfo>
#include <vector>

#include "platform/ui/View.h"

namespace qf::uikit {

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
void setFrameOrigin(uikit::View& v, uikit::Point origin);
void setFrameSize(uikit::View& v, uikit::Size size);
// A direct subview whose class is exactly the named one (subclasses do not count).
bool containsSubViewOfClassType(const uikit::View& v, const std::string& className);
// The same with the class as a type.
template <class T>
bool containsSubViewOfClassType(const uikit::View& v) {
  for (const auto& subview : v.subviews()) {
    const uikit::View& view = *subview;
    if (typeid(view) == typeid(T)) return true;
  }
  return false;
}
void removeAllSubViews(uikit::View& v);
// Removes every direct subview of the class or a subclass.
template <class T>
void removeSubviewsWithSubviewClass(uikit::View& v) {
  std::vector<std::shared_ptr<uikit::View>> matching;
  for (const auto& subview : v.subviews())
    if (dynamic_cast<T*>(subview.get())) matching.push_back(subview);
  for (const auto& subview : matching) subview->removeFromSuperview();
}

}  // namespace qf::uikit
