#pragma once

#include "shell/routing/ZQConnectorProtocol.h"

namespace qf::shell {

// Routes of one group; registered with the route table at program load.
class ZQRMessageNewsConnector : public ZQRTableConnector<ZQRMessageNewsConnector> {
 public:
  static constexpr ZQConnectorRoute kRoutes[] = {
      {"MessageNews/Detail", 1, "ZQRNewsDetailViewController"},
  };
};

}  // namespace qf::shell
