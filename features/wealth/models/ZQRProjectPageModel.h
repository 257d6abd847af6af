#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "features/wealth/models/ZQRProjectDetailModel.h"
#include "model/ZQRModelMap.h"
#include "model/ZQRPageingModel.h"

namespace qf::wealth {

// One page of the fixed-term product list.
class ZQRProjectPageModel : public model::ZQRPageingModel {
 public:
  std::optional<std::vector<ZQRProjectDetailModel>> proModelList;  // JSON key "dataList"

  static std::shared_ptr<ZQRProjectPageModel> modelByTest();

 protected:
  void describe(model::ZQRModelMap& map) override;
};

}  // namespace qf::wealth
