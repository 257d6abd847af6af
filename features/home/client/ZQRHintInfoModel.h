#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "network/ZQRModelMap.h"
#include "network/ZQRNetworkModel.h"

namespace qf::home {

// A hint with its link: the prompt strip above the Home figures, or the
// hint and link of the figures area.
class ZQRHintInfoModel : public network::ZQRNetworkModel {
 public:
  std::string leftHint;
  std::string rightHint;
  std::string title;
  std::string httpUrl;
  std::string nativeUrl;

 protected:
  void describe(network::ZQRModelMap& map) override;
};

}  // namespace qf::home
