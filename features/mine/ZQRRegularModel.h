#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "features/mine/ZQROrderPage.h"
#include "features/mine/ZQRSubAccountModel.h"
#include "model/ZQRModelMap.h"
#include "model/ZQRNetworkModel.h"

namespace qf::mine {

// A holdings list reply: the fixed-term account totals and a page of orders.
class ZQRRegularModel : public model::ZQRNetworkModel {
 public:
  std::optional<ZQRSubAccountModel> subAccountInfoVo;
  std::optional<ZQROrderPage> page;

  // The totals as yuan texts; empty when the reply has no such figure.
  std::string getAssets() const;
  std::string getTotalIncome() const;
  std::string getProceeds() const;

 protected:
  void describe(model::ZQRModelMap& map) override;
};

}  // namespace qf::mine
