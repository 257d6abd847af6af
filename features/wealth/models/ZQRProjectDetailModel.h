#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "features/buy/models/ZQRPromotionSimpleModel.h"
#include "features/wealth/models/ZQRProjecBaseVoModel.h"
#include "foundation/DateText.h"

namespace qf::wealth {

// A fixed-term product, as lists, the detail page and the buy steps hand it
// on. A page may also make one with only the display code, vendor code and
// name set, before the detail page loads the whole product.
class ZQRProjectDetailModel : public ZQRProjecBaseVoModel {
 public:
  std::optional<foundation::Date> dateOfValue;  // interest starts
  std::optional<foundation::Date> dateOfExpiry;
  std::optional<foundation::Date> nowTime;  // server time, the sale countdown's reference
  std::optional<foundation::Date> endTime;
  // 1 to 4, see repayWayDescribe().
  std::optional<int64_t> repayWay;
  std::optional<int64_t> stepAmount;
  std::optional<int64_t> bearingBase;
  bool fishtLoad = false;
  std::optional<int64_t> displayMaxPurchaseAmount;
  std::optional<std::vector<buy::ZQRPromotionSimpleModel>> promotions;

  // The string-table text of the repayment mode; "" for another or no mode.
  std::string repayWayDescribe() const;
  // Days of the interest year: 360 when `bearingBase` is 1, else 365.
  double getBearing() const;

  static std::shared_ptr<ZQRProjectDetailModel> modelByTest();

 protected:
  void describe(model::ZQRModelMap& map) override;
};

}  // namespace qf::wealth
