#pragma once

#include <memory>
#include <string>

#include "platform/ui/ImageView.h"
#include "platform/ui/View.h"

namespace qf::home {

// A group of activity tiles: one tile filling the group.
class ZQROneActivityView : public uikit::View {
 public:
  using View::View;
  // A group with its tiles in place.
  static std::shared_ptr<ZQROneActivityView> initWithFrame(uikit::Rect frame);
  std::string className() const override { return "ZQROneActivityView"; }
  void layoutSubviews() override;

  std::shared_ptr<uikit::ImageView> activityView;

 private:
  void buildTiles();
};

}  // namespace qf::home
