#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "features/mine/ZQROrderInfo.h"
#include "model/ZQRModelMap.h"
#include "model/ZQRPageingModel.h"

namespace qf::mine {

// One page of fixed-term orders; later pages are appended to `dataList`.
class ZQROrderPage : public model::ZQRPageingModel {
 public:
  std::optional<std::vector<ZQROrderInfo>> dataList;

 protected:
  void describe(model::ZQRModelMap& map) override;
};

}  // namespace qf::mine
