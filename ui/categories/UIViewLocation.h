/*
 * Reads position, size and far edges from a view's current frame on each call, keeping nothing; x
 * 10 and width 30 give a right edge of 40.
 */
#pragma once

#include "platform/ui/View.h"

namespace qf::uikit {

// Frame readers of a view (superview coordinates).
inline double viewX(const uikit::View& v) { return v.frame().x(); }
inline double viewY(const uikit::View& v) { return v.frame().y(); }
inline double viewWidth(const uikit::View& v) { return v.frame().width(); }
inline double viewHeight(const uikit::View& v) { return v.frame().height(); }
inline double viewMaxX(const uikit::View& v) { return viewX(v) + viewWidth(v); }
inline double viewMaxY(const uikit::View& v) { return viewY(v) + viewHeight(v); }

}  // namespace qf::uikit
