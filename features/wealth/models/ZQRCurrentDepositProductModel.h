/*
 * Declares the model that wraps a list of current-deposit holdings.
 */
#pragma once

#include <optional>
#include <vector>

#include "features/wealth/models/ZQRCurrentDepositProductVoModel.h"
#include "model/ZQRModelMap.h"
#include "model/ZQRNetworkModel.h"

namespace qf::wealth {

// The user's current-deposit holdings.
class ZQRCurrentDepositProductModel : public model::ZQRNetworkModel {
 public:
  // Without a value the list was not set; an empty vector is a list with no holdings.
  std::optional<std::vector<ZQRCurrentDepositProductVoModel>> currentDepositProduct;

 protected:
  void describe(model::ZQRModelMap& map) override;
};

}  // namespace qf::wealth
