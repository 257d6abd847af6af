#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "model/ZQRModelMap.h"
#include "model/ZQRNetworkModel.h"

namespace qf::buy {

// A promotion offered with a product. Its script defines `check(fen)`, which
// says whether a purchase of that amount may use it.
class ZQRPromotionSimpleModel : public model::ZQRNetworkModel {
 public:
  std::optional<std::string> promotionId;
  std::optional<std::string> js;
  // 1: the server already applied it to the purchase.
  std::optional<int64_t> isSelected;

  bool preselected() const { return isSelected == 1; }

 protected:
  void describe(model::ZQRModelMap& map) override;
};

}  // namespace qf::buy
