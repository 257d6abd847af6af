#pragma once

#include <chrono>

#include "platform/script/PageContext.h"
#include "platform/web/WebContentView.h"

namespace qf::uikit::test {

// While it lives, the page scripts of every web view run with their time
// limit, their page's budget over its window and the slice after which
// evaluations wait for a later turn far out of reach, on whatever clock they
// had; the limits it found come back after. For tests whose page scripts do a bounded amount of work
// and are about what they do: a loaded machine under the sanitizers can take
// seconds over a script that builds a long text, and the page's real second
// would end it.
class FarPageTimeLimit {
 public:
  FarPageTimeLimit() : kept_(WebContentView::scriptLimits()) {
    auto far = kept_;
    far.timeLimit = std::chrono::minutes(10);
    far.windowBudget = std::chrono::hours(1);
    far.yieldSlice = std::chrono::hours(1);
    WebContentView::setScriptLimits(far);
  }
  ~FarPageTimeLimit() { WebContentView::setScriptLimits(kept_); }
  FarPageTimeLimit(const FarPageTimeLimit&) = delete;
  FarPageTimeLimit& operator=(const FarPageTimeLimit&) = delete;

 private:
  platform::script::PageLimits kept_;
};

}  // namespace qf::uikit::test
