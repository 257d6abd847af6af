#pragma once

#include <memory>
#include <string>

#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "ui/ZRQBaseTableViewCell.h"

namespace qf::wealth {

// The picture card of an activity entry, with the name, term and rate over
// it unless the entry is a picture only.
class ZQRWealthProductTableViewCell : public ui::ZRQBaseTableViewCell {
 public:
  using ZRQBaseTableViewCell::ZRQBaseTableViewCell;
  std::string className() const override { return "ZQRWealthProductTableViewCell"; }
  static double heightForCell() { return 170; }

  void buildViews();
  void updateDisplay() override;

  std::shared_ptr<uikit::ImageView> backImageView;
  std::shared_ptr<uikit::View> continerView;
  std::shared_ptr<uikit::Label> nameLabel, descLabel, rateLabel, showLable;
};

}  // namespace qf::wealth
