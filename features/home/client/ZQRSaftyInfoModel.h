#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "network/ZQRModelMap.h"
#include "network/ZQRNetworkModel.h"

namespace qf::home {

// The three texts of the Home tab's safety footer.
class ZQRSaftyInfoModel : public network::ZQRNetworkModel {
 public:
  std::string mainTitle;
  std::string subTitle;
  std::string content;

 protected:
  void describe(network::ZQRModelMap& map) override;
};

}  // namespace qf::home
