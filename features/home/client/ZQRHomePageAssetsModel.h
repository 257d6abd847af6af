#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "model/ZQRModelMap.h"
#include "model/ZQRNetworkModel.h"

namespace qf::home {

// The user's figures on the Home tab, in fen.
class ZQRHomePageAssetsModel : public model::ZQRNetworkModel {
 public:
  std::optional<int64_t> assets;
  std::optional<int64_t> proceeds;
  std::optional<int64_t> totalProceeds;

  // Yuan with grouping and two decimals; "0.00" for an absent figure.
  std::string getAllAssetsString() const;
  std::string getProceedsString() const;
  std::string getTotalProceedsString() const;
  // Whether the total is there and not zero.
  bool userHasAssets() const;

 protected:
  void describe(model::ZQRModelMap& map) override;
};

}  // namespace qf::home
