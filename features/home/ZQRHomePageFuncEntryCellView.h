#pragma once

#include <memory>
#include <string>

#include "features/home/client/ZQRBannerItemModel.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/View.h"

namespace qf::home {

// One function entry: its icon centred at the top, its title below.
class ZQRHomePageFuncEntryCellView : public uikit::View {
 public:
  static constexpr double kIconSide = 53;

  using View::View;
  static std::shared_ptr<ZQRHomePageFuncEntryCellView> initWithFrame(uikit::Rect frame,
                                                                     const ZQRBannerItemModel& itemInfo);
  std::string className() const override { return "ZQRHomePageFuncEntryCellView"; }
  void layoutSubviews() override;

  // An "https" address is downloaded; anything else names a built-in image.
  void setButtonImageWithUrlString(const std::string& urlString);

  std::shared_ptr<uikit::ImageView> iconImgView;
  std::shared_ptr<uikit::Label> titleLabel;
};

}  // namespace qf::home
