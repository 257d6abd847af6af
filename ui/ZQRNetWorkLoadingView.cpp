#include "ui/ZQRNetWorkLoadingView.h"

#include "platform/runtime/RunLoop.h"
#include "platform/ui/ViewAnimation.h"

namespace qf::ui {

ZQRNetWorkLoadingView::ZQRNetWorkLoadingView() { backgroundColor = uikit::Color::white(); }

std::shared_ptr<ZQRNetWorkLoadingView> ZQRNetWorkLoadingView::sharedView() {
  static std::shared_ptr<ZQRNetWorkLoadingView> shared = std::make_shared<ZQRNetWorkLoadingView>();
  return shared;
}

void ZQRNetWorkLoadingView::showLoadingViewForSuperView(const std::shared_ptr<uikit::View>& superview,
                                                        uikit::EdgeInsets inset) {
  if (!superview) return;
  auto self = uikit::View::sharedView();
  removeFromSuperview();
  removeConstraints(std::vector<std::shared_ptr<uikit::LayoutConstraint>>(constraints()));
  superview->addSubview(self);
  translatesAutoresizingMaskIntoConstraints = false;
  pinEdges(superview, inset);
  alpha = 0;
  uikit::ViewAnimation::animate(0.25, [self] { self->alpha = 1; });
}

void ZQRNetWorkLoadingView::dissSharViewDelay(double seconds) {
  std::weak_ptr<uikit::View> weak = uikit::View::sharedView();
  platform::RunLoop::main().postAfter(seconds, [weak] {
    auto self = weak.lock();
    if (!self) return;
    uikit::ViewAnimation::animate(
        0.25, [self] { self->alpha = 0; }, [weak](bool) {
          if (auto view = weak.lock()) view->removeFromSuperview();
        });
  });
}

}  // namespace qf::ui
