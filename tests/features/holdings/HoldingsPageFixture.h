#pragma once

#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "network/ZQRNetworkStatePresenter.h"
#include "platform/ui/driver/ScreenDriver.h"
#include "tests/support/MineStackFixture.h"

namespace qf::holdings::test {

using nlohmann::json;
using uikit::driver::ScreenDriver;

using qf::testing::TrackedEvent;

// The Mine tab's stack (see MineStackFixture) with the state presenter's
// error view at hand.
class HoldingsPageFixture : public qf::testing::MineStackFixture {
 protected:
  // The full-page error view of a state presenter showing on the page, if any.
  static std::shared_ptr<uikit::View> errorView(uikit::ViewController& page) {
    for (const auto& v : page.view()->subviews())
      if (v->tag == network::ZQRNetworkStatePresenter::kErrorViewTag && !v->hidden && v->alpha > 0) return v;
    return nullptr;
  }
};

}  // namespace qf::holdings::test
