#pragma once

#include <memory>

#include "network/ZQRNetworkShowStateDelegate.h"

namespace qf::network {

// Base of the shared presenters; tells nothing to anyone.
class ZQRNetworkPresenter : public ZQRNetworkShowStateDelegate,
                            public std::enable_shared_from_this<ZQRNetworkPresenter> {
 public:
  ~ZQRNetworkPresenter() override = default;
};

}  // namespace qf::network
