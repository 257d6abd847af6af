#pragma once

#include <cstdint>
#include <memory>

#include "network/ZQRNetworkPresenter.h"

namespace qf::uikit {
class View;
}

namespace qf::network {

// Optionally dims the whole window while a request runs (with a loading
// animation for style 4) and shows a failure's message as a short alert.
// Style bits: 1 show the message, 2 dim, 4 dim with the animation. Every
// failure that is not a cancellation shows its message, whatever bit 1 says.
class ZQRNetworkErrorMessagePresenter : public ZQRNetworkPresenter {
 public:
  static constexpr int64_t kShowMessage = 1;
  static constexpr int64_t kMask = 2;
  static constexpr int64_t kMaskWithActivity = 4;

  // Alerts go to the app window.
  static std::shared_ptr<ZQRNetworkErrorMessagePresenter> init();
  // Alerts go to the container.
  static std::shared_ptr<ZQRNetworkErrorMessagePresenter> initWithMessage(const std::shared_ptr<uikit::View>& container);
  static std::shared_ptr<ZQRNetworkErrorMessagePresenter> initWithMessageAndMaskView(
      const std::shared_ptr<uikit::View>& container);
  static std::shared_ptr<ZQRNetworkErrorMessagePresenter> initWithMessageAndMaskViewActivityView(
      const std::shared_ptr<uikit::View>& container);

  void showMaskView();
  void showActivityIndicatorView();
  void removeMaskView();

  void netWorkStartRequest() override;
  void netWorkEndRequestReult(bool success, const std::shared_ptr<model::ZQRNetworkModel>& modle) override;

  int64_t style() const { return style_; }
  void setStyle(int64_t style) { style_ = style; }
  // Made on first use.
  std::shared_ptr<uikit::View> maskView();
  std::shared_ptr<uikit::View> containerView() const { return container_.lock(); }

 private:
  ZQRNetworkErrorMessagePresenter(int64_t style, const std::shared_ptr<uikit::View>& container);

  int64_t style_;
  std::weak_ptr<uikit::View> container_;
  bool hasContainer_;
  std::shared_ptr<uikit::View> mask_;
};

}  // namespace qf::network
