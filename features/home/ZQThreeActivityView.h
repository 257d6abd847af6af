#pragma once

#include <memory>
#include <string>

#include "platform/ui/ImageView.h"
#include "platform/ui/View.h"

namespace qf::home {

// A group of activity tiles: a tall one on the left and two stacked on the
// right, 1 point apart; the gaps show the group's white background.
class ZQThreeActivityView : public uikit::View {
 public:
  using View::View;
  // A group with its tiles in place.
  static std::shared_ptr<ZQThreeActivityView> initWithFrame(uikit::Rect frame);
  std::string className() const override { return "ZQThreeActivityView"; }
  void layoutSubviews() override;

  std::shared_ptr<uikit::ImageView> firstActivityView, secondActivityView, thirdActivityView;

 private:
  void buildTiles();
};

}  // namespace qf::home
