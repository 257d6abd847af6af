#pragma once

#include <memory>
#include <string>

#include "features/wealth/ZQRSliderdView.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/LayoutConstraint.h"
#include "ui/ZRQBaseTableViewCell.h"

namespace qf::wealth {

class ZQRProjectDetailModel;

// The row of one fixed-term issue in the fixed-term and staff lists: name,
// rate, the term, risk and minimum line, the product tags, the sale bar and
// the sale-state text that slides in along it.
class ZQRFiedListTableViewCell : public ui::ZRQBaseTableViewCell {
 public:
  // The bar's length the sale-state text is placed along.
  static constexpr double kStateTrack = 240;
  static constexpr double kTagHeight = 16;
  static constexpr double kTagGap = 5;

  using ZRQBaseTableViewCell::ZRQBaseTableViewCell;
  std::string className() const override { return "ZQRFiedListTableViewCell"; }
  static double heightForCell() { return 219; }

  void buildViews();
  void updateDisplay() override;
  void buyStatue();
  void creatProductTag();

  std::shared_ptr<uikit::Label> titleLabel, rateLable, desLabel, statleShowLabel;
  std::shared_ptr<uikit::View> continerView;
  std::shared_ptr<uikit::ImageView> showImage;
  std::shared_ptr<ZQRSliderdView> sliderView;
  std::shared_ptr<uikit::LayoutConstraint> showLableConstraints;

  const std::shared_ptr<ZQRProjectDetailModel>& item() const { return item_; }
  bool onSale() const { return onSale_; }
  float sold() const { return sold_; }

 private:
  std::shared_ptr<ZQRProjectDetailModel> item_;
  bool onSale_ = false;
  float sold_ = 0;
};

}  // namespace qf::wealth
