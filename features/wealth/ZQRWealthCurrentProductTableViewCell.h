#pragma once

#include <memory>
#include <string>

#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/LayoutConstraint.h"
#include "ui/ZRQBaseTableViewCell.h"

namespace qf::wealth {

// The current-deposit product card: name, the lowest seven-day rate with
// "起", the description and the risk line, or the sale's start before it
// opens. Sold out is faded and stamped; off sale is faded only.
class ZQRWealthCurrentProductTableViewCell : public ui::ZRQBaseTableViewCell {
 public:
  using ZRQBaseTableViewCell::ZRQBaseTableViewCell;
  std::string className() const override { return "ZQRWealthCurrentProductTableViewCell"; }
  static double heightForCell() { return 123; }

  void buildViews();
  void awakeFromNib();
  void updateDisplay() override;

  std::shared_ptr<uikit::Label> nameLabel, rateLabel, hintLabel, descLabel, tempLable;
  std::shared_ptr<uikit::ImageView> sallOutIamgeView;
  std::shared_ptr<uikit::LayoutConstraint> hintLeadingConstraint, descLeadingContraint;
};

}  // namespace qf::wealth
