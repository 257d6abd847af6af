#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "features/wealth/models/ZQRProjectDetailModel.h"
#include "network/ZQRModelMap.h"
#include "network/ZQRPageingModel.h"

namespace qf::wealth {

// One page of the fixed-term product list.
class ZQRProjectPageModel : public network::ZQRPageingModel {
 public:
  std::optional<std::vector<ZQRProjectDetailModel>> proModelList;  // JSON key "dataList"

  static std::shared_ptr<ZQRProjectPageModel> modelByTest();

 protected:
  void describe(network::ZQRModelMap& map) override;
};

}  // namespace qf::wealth
