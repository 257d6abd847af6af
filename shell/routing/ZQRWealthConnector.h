#pragma once

#include "shell/routing/ZQConnectorProtocol.h"

namespace qf::shell {

// Routes of one group; registered with the route table at program load.
class ZQRWealthConnector : public ZQRTableConnector<ZQRWealthConnector> {
 public:
  static constexpr ZQConnectorRoute kRoutes[] = {
      {"Wealth/MoreList", 1, "ZQRMoreFinancialViewController"},
  };
};

}  // namespace qf::shell
