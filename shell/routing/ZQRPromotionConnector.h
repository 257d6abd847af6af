#pragma once

#include <memory>

#include "shell/routing/ZQConnectorProtocol.h"

namespace qf::shell {

// Routes of one group; registered with the route table at program load.
class ZQRPromotionConnector : public ZQConnectorProtocol {
 public:
  static std::shared_ptr<ZQRPromotionConnector> shared();
  std::vector<std::pair<std::string, long long>> supportURLs() const override;
  std::shared_ptr<uikit::Responder> createViewControllerWithAccelerator(long long accelerator) override;
};

}  // namespace qf::shell
