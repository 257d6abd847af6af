#pragma once

#include <functional>
#include <memory>
#include <string>

#include "network/ZQRNetworkPresenter.h"

namespace qf::uikit {
class View;
}
namespace qf::network {

class DefaultViewing;

// Lays a loading view and a no-network view over a container view of a page.
// The loading view shows while a request runs; a failure shows the
// no-network view, whose tap runs `errorTapHandler` or else the page's retry
// hook (after which the presenter clears itself). A cancelled request shows
// nothing. The presenter holds its container and views weakly: the page owns
// them, and a presenter whose container is gone does nothing.
class ZQRNetworkStatePresenter : public ZQRNetworkPresenter {
 public:
  static constexpr int64_t kLoadingViewTag = 100001;
  static constexpr int64_t kErrorViewTag = 100002;

  // The shared loading view and a full-screen no-network view (nothing is
  // laid over the container while the UI components are not installed).
  static std::shared_ptr<ZQRNetworkStatePresenter> presenterWithDefaultViews(
      const std::shared_ptr<uikit::View>& container);
  static std::shared_ptr<ZQRNetworkStatePresenter> initWithDefaultViews(const std::shared_ptr<uikit::View>& container);
  static std::shared_ptr<ZQRNetworkStatePresenter> initWithLoadingView(
      const std::shared_ptr<uikit::View>& loadingView, const std::shared_ptr<DefaultViewing>& errorView,
      const std::shared_ptr<uikit::View>& container);

  void errorTap(const std::shared_ptr<uikit::View>& view);
  void clearResources();
  void showLoadingWithAnimation(double duration);
  void showErrorWithAnimation(double duration);
  void hideLoadingWithAnimation(double duration);
  void hideErrorWithAnimation(double duration);
  void layoutSubviews();

  void netWorkStartRequest() override;
  void netWorkEndRequestReult(bool success, const std::shared_ptr<model::ZQRNetworkModel>& modle) override;

  std::shared_ptr<uikit::View> containerView() const { return container_.lock(); }
  std::shared_ptr<uikit::View> loadingView() const { return loading_.lock(); }
  std::shared_ptr<DefaultViewing> errorView() const { return error_.lock(); }
  const std::function<void()>& errorTapHandler() const { return errorTapHandler_; }
  void setErrorTapHandler(std::function<void()> handler) { errorTapHandler_ = std::move(handler); }
  const std::string& message() const { return message_; }
  void setMessage(std::string message) { message_ = std::move(message); }
  std::shared_ptr<uikit::View> frontView() const { return front_.lock(); }
  void setFrontView(const std::shared_ptr<uikit::View>& view) { front_ = view; }

 private:
  ZQRNetworkStatePresenter() = default;
  void attach(const std::shared_ptr<uikit::View>& loadingView, const std::shared_ptr<DefaultViewing>& errorView,
              const std::shared_ptr<uikit::View>& container);
  // Both views and the container, or false when any is gone or the presenter was cleared.
  bool live(std::shared_ptr<uikit::View>& container, std::shared_ptr<uikit::View>& loading,
            std::shared_ptr<DefaultViewing>& error) const;
  void setAlphas(double duration, double loadingAlpha, double errorAlpha);
  void bringFrontViewForward();

  std::weak_ptr<uikit::View> container_;
  std::weak_ptr<uikit::View> loading_;
  std::weak_ptr<DefaultViewing> error_;
  std::weak_ptr<uikit::View> front_;
  std::function<void()> errorTapHandler_;
  std::string message_;
  bool cleared_ = false;
};

}  // namespace qf::network
