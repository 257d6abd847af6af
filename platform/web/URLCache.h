#pragma once

#include <cstddef>

namespace qf::uikit {

// The shared URL cache of page loads. The transport keeps no cache, so
// there is nothing to remove; the stand-in counts what callers asked.
class URLCache {
 public:
  static URLCache& shared();
  void removeAllCachedResponses();
  size_t removeAllCount() const;

 private:
  size_t removeAll_ = 0;
};

}  // namespace qf::uikit
