#pragma once

#include <cassert>

#include "platform/runtime/DispatchQueue.h"

namespace qf::uikit {

// UI work belongs to the main queue; a debug build stops at the first call
// from anywhere else, a background task included (which in Virtual mode runs
// on the main thread, so only this check sees it).
inline void assertMainThread() {
#ifndef NDEBUG
  assert(qf::platform::DispatchQueue::isMainQueue() && "UI toolkit used off the main queue");
#endif
}

}  // namespace qf::uikit
