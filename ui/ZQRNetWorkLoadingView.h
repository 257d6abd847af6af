#pragma once

#include <memory>

#include "ui/interfaces/UiComponents.h"

namespace qf::ui {

// The white loading view that covers a view while a request runs.
class ZQRNetWorkLoadingView : public uikit::View, public NetWorkLoadingViewing {
 public:
  ZQRNetWorkLoadingView();
  std::string className() const override { return "ZQRNetWorkLoadingView"; }
  static std::shared_ptr<ZQRNetWorkLoadingView> sharedView();

  std::shared_ptr<uikit::View> view() override { return sharedView_(); }
  void showLoadingViewForSuperView(const std::shared_ptr<uikit::View>& superview, uikit::EdgeInsets inset) override;
  void dissSharViewDelay(double seconds) override;

 private:
  std::shared_ptr<uikit::View> sharedView_() { return uikit::View::sharedView(); }
};

}  // namespace qf::ui
