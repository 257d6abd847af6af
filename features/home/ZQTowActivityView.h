#pragma once

#include <memory>
#include <string>

#include "platform/ui/ImageView.h"
#include "platform/ui/View.h"

namespace qf::home {

// A group of activity tiles: two side by side, 1 point apart; the gap shows
// the group's white background.
class ZQTowActivityView : public uikit::View {
 public:
  using View::View;
  // A group with its tiles in place.
  static std::shared_ptr<ZQTowActivityView> initWithFrame(uikit::Rect frame);
  std::string className() const override { return "ZQTowActivityView"; }
  void layoutSubviews() override;

  std::shared_ptr<uikit::ImageView> firstActivityView, secondActivityView;

 private:
  void buildTiles();
};

}  // namespace qf::home
