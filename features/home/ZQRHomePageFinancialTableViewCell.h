#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/LayoutConstraint.h"
#include "platform/ui/TableViewCell.h"

namespace qf::wealth {
class ZQRProjectModel;
}

namespace qf::home {

// One product of a Home section: the yield with its caption, the term or
// description, the risk and minimum (or the start of sale), a campaign
// badge and the sold-out mark. Loaded from its layout.
class ZQRHomePageFinancialTableViewCell : public uikit::TableViewCell {
 public:
  static constexpr const char* kLayoutName = "ZQRHomePageFinancialTableViewCell";
  static constexpr double kRowHeight = 100;

  using TableViewCell::TableViewCell;
  std::string className() const override { return "ZQRHomePageFinancialTableViewCell"; }
  // A fresh row from the layout.
  static std::shared_ptr<ZQRHomePageFinancialTableViewCell> loadFromLayout();

  // Creates the views and constraints the layout holds.
  void buildViews();
  // Small screens get a narrower yield column and a smaller yield font.
  void awakeFromNib();

  // Leaves the row as it was for no product.
  void loadHomePageFinancialTableViewCell(const std::shared_ptr<wealth::ZQRProjectModel>& product);
  void updateUIWithBuyFlagResult(int64_t buyFlag, int64_t productType);
  void changeYieldInfoTextAttributesWithProductType(int64_t productType);

  std::shared_ptr<uikit::Label> yieldTitleLabel, yieldLabel, productNameLabel, basicInfoLabel, activityLabel;
  std::shared_ptr<uikit::ImageView> soldOutImageView;
  std::shared_ptr<uikit::View> sepLineView, middleLineView;
  std::shared_ptr<uikit::Button> buyBtn;
  std::shared_ptr<uikit::LayoutConstraint> middleLineViewConstraint, yieldLabelLeadingConstraint, yieldLabelConstraint,
      productNameLabelConstraint;

 private:
  void applyBuyColors(double alpha);
};

}  // namespace qf::home
