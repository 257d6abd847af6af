#pragma once

#include <functional>

namespace qf::session {

// The fingerprint unlock of the gesture page. It is not offered: the
// availability check answers NO and a check does nothing.
class Fingerprint {
 public:
  std::function<void()> cancelBlock;
  std::function<void()> lockBlock;

  bool canFingerCheck() const { return false; }
  void checkFingerWithCall(std::function<void(bool)>) {}
};

}  // namespace qf::session
