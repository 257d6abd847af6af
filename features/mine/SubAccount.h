#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "model/ZQRModelMap.h"
#include "model/ZQRNetworkModel.h"

namespace qf::mine {

// One sub-account row of the Mine tab. The last three fields are the page's own.
class SubAccount : public model::ZQRNetworkModel {
 public:
  std::string accountName;
  std::optional<int64_t> accountType;  // 4 current deposit, 1 fixed-term, 2 a third kind
  std::string picUrl;
  std::string numberHint;
  std::string number;
  std::optional<double> multipleCurrentProduct;  // 1: more than one current-deposit product
  std::string displayCode;
  std::string httpUrl;
  std::string picFile;
  std::optional<int64_t> markIndex;
  bool hasLine = false;

 protected:
  void describe(model::ZQRModelMap& map) override;
};

}  // namespace qf::mine
