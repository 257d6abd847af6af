#pragma once

#include <string>

#include "ui/ZQRSliderdProgressView.h"

namespace qf::wealth {

// The sale bar of the fixed-term list cell and the detail header: the track,
// the growing line and the knob that slides in with it. It draws exactly as
// the shared sale-progress bar does (one geometry, the same clamping); the
// header and the cell slide their sale-state label in with
// addAnimationOneOnLayer() on a freshly made bar.
class ZQRSliderdView : public ui::ZQRSliderdProgressView {
 public:
  using ui::ZQRSliderdProgressView::ZQRSliderdProgressView;
  std::string className() const override { return "ZQRSliderdView"; }
};

}  // namespace qf::wealth
