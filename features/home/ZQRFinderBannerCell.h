#pragma once

#include <memory>
#include <string>

#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "ui/ZRQBaseTableViewCell.h"

namespace qf::home {

// A banner row of the Discover tab: the picture; its texts stay hidden.
class ZQRFinderBannerCell : public ui::ZRQBaseTableViewCell {
 public:
  static constexpr const char* kIdentifier = "ZQRFinderBannerCell";
  static double heightForCell();

  ZQRFinderBannerCell();
  // Makes the views its layout holds.
  void buildViews();
  std::string className() const override { return "ZQRFinderBannerCell"; }
  static std::shared_ptr<ZQRFinderBannerCell> loadFromLayout();

  // The row's item comes as a ZQRBannerItemModel.
  void updateDisplay() override;
  void layoutSubviews() override;

  std::shared_ptr<uikit::Label> bannerTitle, bannerSubtitle;
  std::shared_ptr<uikit::ImageView> bannerImage;
};

}  // namespace qf::home
