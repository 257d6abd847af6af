#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "network/DateText.h"
#include "network/ZQRModelMap.h"
#include "network/ZQRNetworkModel.h"

namespace qf::wealth {

// One investment in a product, as its investor list shows it.
class ZQRProjectInvestmentModel : public network::ZQRNetworkModel {
 public:
  std::optional<int64_t> quorUserId;
  std::string realUserName;  // shown as the server sends it
  std::optional<network::Date> createTime;
  std::optional<int64_t> investmentAmount;  // fen

 protected:
  void describe(network::ZQRModelMap& map) override;
};

}  // namespace qf::wealth
