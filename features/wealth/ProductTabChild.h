#pragma once

#include <cstdint>

namespace qf::wealth {

// A page the product tab holds side by side with the others. The tab tells
// every child which page is current after each change; the current child
// takes charge of the tab's bar colour (through the tab's own members:
// currentContenOffset and the bar-colour operations), the others let go.
class ProductTabChild {
 public:
  virtual ~ProductTabChild() = default;
  virtual void scrollTOCurrentViewController(int64_t index) = 0;
};

}  // namespace qf::wealth
