#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "features/wealth/models/ZQRProjectInvestmentModel.h"
#include "model/ZQRModelMap.h"
#include "model/ZQRPageingModel.h"

namespace qf::wealth {

// One page of a product's investment records; pages that load more append
// later pages to `investmentList`.
class ZQRProjectInvestmentPageModel : public model::ZQRPageingModel {
 public:
  std::optional<std::vector<ZQRProjectInvestmentModel>> investmentList;  // JSON key "dataList"

  static std::shared_ptr<ZQRProjectInvestmentPageModel> modelByTest();

 protected:
  void describe(model::ZQRModelMap& map) override;
};

}  // namespace qf::wealth
