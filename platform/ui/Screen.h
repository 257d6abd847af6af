#pragma once

#include "platform/runtime/Device.h"
#include "platform/ui/Geometry.h"

namespace qf::uikit {

// The main screen, as the device stand-in describes it (read on every call,
// so a test that picks another screen size sees it at once).
class Screen {
 public:
  static Rect bounds() {
    const auto& s = qf::platform::Device::current().screen;
    return {0, 0, s.width, s.height};
  }
  static double width() { return qf::platform::Device::current().screen.width; }
  static double height() { return qf::platform::Device::current().screen.height; }
  static double scale() { return qf::platform::Device::current().screen.scale; }
};

}  // namespace qf::uikit
