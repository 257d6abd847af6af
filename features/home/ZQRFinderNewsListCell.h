#pragma once

#include <memory>
#include <string>

#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "ui/ZRQBaseTableViewCell.h"

namespace qf::home {

// A news row of the Discover tab: the picture, the headline and the summary.
class ZQRFinderNewsListCell : public ui::ZRQBaseTableViewCell {
 public:
  static constexpr const char* kIdentifier = "ZQRFinderNewsListCell";
  static double heightForCell();

  ZQRFinderNewsListCell();
  // Makes the views its layout holds.
  void buildViews();
  std::string className() const override { return "ZQRFinderNewsListCell"; }
  static std::shared_ptr<ZQRFinderNewsListCell> loadFromLayout();

  // The row's item comes as a ZQRMessageNewsRecommendModel.
  void updateDisplay() override;
  void layoutSubviews() override;

  std::shared_ptr<uikit::ImageView> newsImage;
  std::shared_ptr<uikit::Label> newsTitle, newsBrief;
};

}  // namespace qf::home
