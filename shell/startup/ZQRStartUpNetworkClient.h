#pragma once

#include <memory>

#include "network/ZQRNetworkManager.h"

namespace qf::shell {

class ZQRStartUpNetworkClient {
 public:
  ZQRStartUpNetworkClient() = delete;

  // The start-up ad for the next start (home::ZQRBannerItemModel, or none
  // when the reply has no data).
  static std::shared_ptr<network::ZQRNetworkTask> fetchStartPage(network::ZQRCompletion complete);
};

}  // namespace qf::shell
