#pragma once

#include "shell/routing/ZQConnectorProtocol.h"

namespace qf::shell {

// Routes of one group; registered with the route table at program load.
class ZQRMiscConnector : public ZQRTableConnector<ZQRMiscConnector> {
 public:
  static constexpr ZQConnectorRoute kRoutes[] = {
      {"HelpView", 1, "ZQRHelpViewController"},
      {"NewbieGuide", 2, "ZQRNewbieGuideController"},
  };
};

}  // namespace qf::shell
