/*
 * Converts a touch's window location into a view's coordinates for code that handles touches.
 */
#include "platform/ui/Touch.h"

#include "platform/ui/Window.h"

namespace qf::uikit {

Point Touch::locationIn(const View* v) const {
  if (!v) return location;
  auto w = window.lock();
  return v->convertPointFrom(location, w.get());
}

}  // namespace qf::uikit
