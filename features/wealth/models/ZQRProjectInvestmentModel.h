#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "foundation/DateText.h"
#include "model/ZQRModelMap.h"
#include "model/ZQRNetworkModel.h"

namespace qf::wealth {

// One investment in a product, as its investor list shows it.
class ZQRProjectInvestmentModel : public model::ZQRNetworkModel {
 public:
  std::optional<int64_t> quorUserId;
  std::string realUserName;  // shown as the server sends it
  std::optional<foundation::Date> createTime;
  std::optional<int64_t> investmentAmount;  // fen

 protected:
  void describe(model::ZQRModelMap& map) override;
};

}  // namespace qf::wealth
