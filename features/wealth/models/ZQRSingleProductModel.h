#pragma once

#include <cstdint>

#include "features/wealth/models/ZQRProjectModel.h"

namespace qf::wealth {

// One product row of the wealth lists. The list page also makes title and
// "more" rows of this class; a reply sets those flags only by their own keys.
class ZQRSingleProductModel : public ZQRProjectModel {
 public:
  bool isMoreBtn = false;
  bool isTitle = false;
  int64_t classType = 0;

  // Days of the interest year: 360 when `bearingBase` is 1, else 365.
  double getBearing() const;

 protected:
  void describe(model::ZQRModelMap& map) override;
};

}  // namespace qf::wealth
