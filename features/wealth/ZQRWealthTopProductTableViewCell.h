#pragma once

#include <memory>
#include <string>

#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/LayoutConstraint.h"
#include "ui/ZRQBaseTableViewCell.h"

namespace qf::wealth {

// The large card of the top product: a picture, and over it the rate, the
// term or description, the name and the risk line. A picture-only entry
// hides the texts.
class ZQRWealthTopProductTableViewCell : public ui::ZRQBaseTableViewCell {
 public:
  using ZRQBaseTableViewCell::ZRQBaseTableViewCell;
  std::string className() const override { return "ZQRWealthTopProductTableViewCell"; }
  static double heightForCell() { return 230; }

  // Builds the views as the shared cell layout lays them out.
  void buildViews();
  void awakeFromNib();
  void updateDisplay() override;

  std::shared_ptr<uikit::ImageView> backGroundImageView;
  std::shared_ptr<uikit::View> continerView;
  std::shared_ptr<uikit::Label> rateLabel, rateDescLabel, incomeLabel, nameLabel, descLabel;
  std::shared_ptr<uikit::Button> buyButton;
  std::shared_ptr<uikit::LayoutConstraint> topbackImageViewContraint, lineLeadingContraint,
      incomeLabelLeadingConstraint, nameLabelLeadingConstraint, descLabelLeadingContraint;
};

}  // namespace qf::wealth
