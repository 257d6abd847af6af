#pragma once

#include <cstdio>
#include <cstdlib>

#include "platform/runtime/DispatchQueue.h"

namespace qf::uikit {

// UI work belongs to the main queue; a debug build stops at the first call
// from anywhere else, a background task included (which in Virtual mode runs
// on the main thread, so only this check sees it). The message names the
// call, so a failing test says which mutation came from the wrong place.
[[noreturn]] inline void stopOffMainQueue(const char* call) {
  std::fprintf(stderr, "qorfinity: %s called off the main queue: UI toolkit work belongs to the main queue\n", call);
  std::fflush(stderr);
  std::abort();
}

inline void assertMainThread([[maybe_unused]] const char* call) {
#ifndef NDEBUG
  if (!qf::platform::DispatchQueue::isMainQueue()) stopOffMainQueue(call);
#endif
}

// A plain member of a view (`hidden`, `alpha`) that pages read and write as
// a field: reads are free, every write passes the main-queue check under the
// member's own name.
template <class T>
class MainQueueField {
 public:
  constexpr MainQueueField(const char* name, T value) : name_(name), value_(value) {}
  MainQueueField(const MainQueueField&) = delete;
  MainQueueField& operator=(const MainQueueField& other) { return *this = other.value_; }
  MainQueueField& operator=(T value) {
    assertMainThread(name_);
    value_ = value;
    return *this;
  }
  operator T() const { return value_; }
  T get() const { return value_; }

 private:
  const char* name_;
  T value_;
};

}  // namespace qf::uikit
