#pragma once

#include "platform/ui/View.h"

namespace qf::ui {

// The loading indicator: the logo with a circle turning around it. Sized and
// placed by its user.
class ZQRLoadingGif : public uikit::View {
 public:
  ZQRLoadingGif();
  std::string className() const override { return "ZQRLoadingGif"; }
  void layoutSubviews() override;
};

}  // namespace qf::ui
