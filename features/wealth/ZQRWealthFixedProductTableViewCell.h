#pragma once

#include <memory>
#include <string>

#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/LayoutConstraint.h"
#include "ui/ZQRSliderdProgressView.h"
#include "ui/ZRQBaseTableViewCell.h"

namespace qf::wealth {

class ZQRSingleProductModel;

// The fixed-term product card: name, activity flag, rate, term, risk line
// and the sale bar with its state text sliding in along it. A product off
// sale is drawn faded with the sold-out stamp.
class ZQRWealthFixedProductTableViewCell : public ui::ZRQBaseTableViewCell {
 public:
  // The bar runs the screen's width less these margins.
  static constexpr double kBarMargins = 48;

  using ZRQBaseTableViewCell::ZRQBaseTableViewCell;
  std::string className() const override { return "ZQRWealthFixedProductTableViewCell"; }
  static double heightForCell() { return 155; }

  void buildViews();
  void awakeFromNib();
  void updateDisplay() override;
  void buyStatue(const ZQRSingleProductModel& product);

  std::shared_ptr<uikit::Label> nameLabel, flagLabel, rateLabel, yeildLabel, descLabel, showLable, stateLabel;
  std::shared_ptr<uikit::View> flagBackGoundView;
  std::shared_ptr<uikit::ImageView> sallOutIamgeView;
  std::shared_ptr<ui::ZQRSliderdProgressView> sliderView;
  std::shared_ptr<uikit::LayoutConstraint> yeildLeadingConstraint, descLeadingContraint, showLableConstraints;
  // The card is on sale (or not yet marked otherwise).
  bool buyFlag = true;
  // The share drawn by the bar for the product shown.
  float sold() const { return sold_; }

 private:
  float sold_ = 0;
};

}  // namespace qf::wealth
