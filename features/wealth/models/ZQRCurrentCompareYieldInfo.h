#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "features/wealth/models/ZQRSingleYield.h"
#include "model/ZQRModelMap.h"
#include "model/ZQRNetworkModel.h"

namespace qf::wealth {

// The data of the yield comparison chart of a current-deposit product.
class ZQRCurrentCompareYieldInfo : public model::ZQRNetworkModel {
 public:
  std::string title;
  // Bounds of the y axis, percent as decimal text.
  std::string minY;
  std::string maxY;
  // x-axis labels, left to right.
  std::vector<std::string> labelList;
  std::optional<std::vector<ZQRSingleYield>> yieldList;

  // A canned chart for tests and the developer-only request forms.
  static std::shared_ptr<ZQRCurrentCompareYieldInfo> test();

 protected:
  void describe(model::ZQRModelMap& map) override;
};

}  // namespace qf::wealth
