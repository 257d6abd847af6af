#pragma once

#include <memory>

#include "platform/ui/View.h"

namespace qf::ui {

class ZQRLoadingGif;

// A transparent overlay over the whole app window with a spinner in the
// middle: while it is up it takes every touch. One per use.
class ZQRLoadingView : public uikit::View {
 public:
  static constexpr double kFadeSeconds = 0.2;

  static std::shared_ptr<ZQRLoadingView> init();
  using uikit::View::View;
  std::string className() const override { return "ZQRLoadingView"; }

  // Onto the app window, fading in; nothing without a window.
  void startLoading();
  // Fades out, then leaves the window.
  void endLoading();

  // Every touch, also while fading out: the page below gets none until the
  // overlay has left.
  std::shared_ptr<uikit::View> hitTest(uikit::Point p) override;

  std::shared_ptr<ZQRLoadingGif> loading;
};

}  // namespace qf::ui
