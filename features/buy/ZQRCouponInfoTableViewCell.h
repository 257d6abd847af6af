#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "features/buy/models/ZQRPromotionModel.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableViewCell.h"

namespace qf::buy {

// One coupon on the selection page: value and unit, name, remark, end date,
// and a check mark for the chosen one.
class ZQRCouponInfoTableViewCell : public uikit::TableViewCell {
 public:
  static constexpr int64_t kNormal = 0;
  static constexpr int64_t kUnusable = 1;
  static constexpr int64_t kChosen = 2;

  static std::shared_ptr<ZQRCouponInfoTableViewCell> initWithStyle(Style style, const std::string& reuseIdentifier);
  using uikit::TableViewCell::TableViewCell;
  std::string className() const override { return "ZQRCouponInfoTableViewCell"; }

  void loadCouponInfo(const ZQRPromotionModel& coupon);
  void updateCellUIWithCouponStatus(int64_t status);

  std::shared_ptr<uikit::ImageView> backgroundImageView;
  std::string backgroundImageName;
  std::shared_ptr<uikit::Label> valueLabel;
  std::shared_ptr<uikit::Label> typeLabel;
  std::shared_ptr<uikit::Label> descLabel;
  std::shared_ptr<uikit::Label> dateLabel;
  std::shared_ptr<uikit::ImageView> checkImageView;

 private:
  void build();
};

}  // namespace qf::buy
