#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "model/ZQRModelMap.h"
#include "model/ZQRNetworkModel.h"

namespace qf::home {

// The three texts of the Home tab's safety footer.
class ZQRSaftyInfoModel : public model::ZQRNetworkModel {
 public:
  std::string mainTitle;
  std::string subTitle;
  std::string content;

 protected:
  void describe(model::ZQRModelMap& map) override;
};

}  // namespace qf::home
