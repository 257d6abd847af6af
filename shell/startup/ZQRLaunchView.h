#pragma once

#include <memory>

#include "platform/ui/ImageView.h"
#include "platform/ui/View.h"

namespace qf::shell {

// The launch image again, on top of the window while the start-up runs.
class ZQRLaunchView : public uikit::View {
 public:
  using View::View;
  std::string className() const override { return "ZQRLaunchView"; }
  static std::shared_ptr<ZQRLaunchView> make(const uikit::Rect& frame);
  void awakeFromNib();

  const std::shared_ptr<uikit::ImageView>& backgroundView() const { return backgroundView_; }

 private:
  std::shared_ptr<uikit::ImageView> backgroundView_;
};

}  // namespace qf::shell
