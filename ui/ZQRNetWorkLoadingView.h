#pragma once

#include <memory>
#include <vector>

#include "network/UiComponents.h"
#include "platform/ui/View.h"

namespace qf::uikit {
class LayoutConstraint;
}

namespace qf::ui {

class ZQRLoadingGif;

// The white loading view that covers a view while a request runs, made from
// the layout "ZQRNetWorkLoadingView". One shared instance serves requests;
// presenters may load their own.
class ZQRNetWorkLoadingView : public uikit::View, public network::NetWorkLoadingViewing {
 public:
  static constexpr const char* kLayoutName = "ZQRNetWorkLoadingView";
  static constexpr double kFadeSeconds = 0.25;

  static void registerLayout();
  // A new one from the layout.
  static std::shared_ptr<ZQRNetWorkLoadingView> load();
  static std::shared_ptr<ZQRNetWorkLoadingView> sharedView();
  std::string className() const override { return "ZQRNetWorkLoadingView"; }

  std::shared_ptr<uikit::View> view() override { return uikit::View::sharedView(); }
  // Moves the view onto `superview`, in front, pinned at the insets, and
  // fades it in. A gone superview changes nothing.
  void showLoadingViewForSuperView(const std::shared_ptr<uikit::View>& superview, uikit::EdgeInsets inset) override;
  // After the delay, fades the view out wherever it is then and removes it.
  void dissSharViewDelay(double seconds) override;
  void dissSharView() { dissSharViewDelay(0); }

  std::weak_ptr<ZQRLoadingGif> LoadingGif;

 private:
  std::vector<std::shared_ptr<uikit::LayoutConstraint>> pins_;
};

}  // namespace qf::ui
