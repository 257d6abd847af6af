#pragma once

#include <cassert>

#include "platform/runtime/RunLoop.h"

namespace qf::uikit {

// UI work belongs to the main run loop; a debug build stops at the first
// call from anywhere else.
inline void assertMainThread() {
#ifndef NDEBUG
  assert(qf::platform::RunLoop::main().isLoopThread() && "UI toolkit used off the main loop");
#endif
}

}  // namespace qf::uikit
