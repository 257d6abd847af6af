#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "model/ZQRModelMap.h"
#include "model/ZQRNetworkModel.h"

namespace qf::home {

// A hint with its link: the prompt strip above the Home figures, or the
// hint and link of the figures area.
class ZQRHintInfoModel : public model::ZQRNetworkModel {
 public:
  std::string leftHint;
  std::string rightHint;
  std::string title;
  std::string httpUrl;
  std::string nativeUrl;

 protected:
  void describe(model::ZQRModelMap& map) override;
};

}  // namespace qf::home
