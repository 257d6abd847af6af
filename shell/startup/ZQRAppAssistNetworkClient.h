#pragma once

#include <memory>

#include "network/ZQRNetworkManager.h"

namespace qf::shell {

// The start's general data and the pay service's parameters. Each request is
// a REST GET whose path carries its values with their digest; the completion
// runs once on the main queue.
class ZQRAppAssistNetworkClient {
 public:
  ZQRAppAssistNetworkClient() = delete;
  using Task = std::shared_ptr<network::ZQRNetworkTask>;

  // ZQRGeneralDataModel
  static Task fetchAppGeneralData(network::ZQRCompletion complete);
  // ZQRAppVersionCheckModel
  static Task fetchAppVersionInfor(network::ZQRCompletion complete);
  // buy::ZQRBasicParamsModel
  static Task fetchPayBasicParams(network::ZQRCompletion complete);
};

}  // namespace qf::shell
