#pragma once

#include <memory>
#include <string>

#include "platform/ui/View.h"

namespace qf::uikit {
class Label;
}

namespace qf::ui {

class ZQRProgressView;

// The percentage gauge: a ring gauge filling the view, and a percentage
// label the owner may place.
class ZQRLoadingVIew : public uikit::View {
 public:
  using uikit::View::View;
  std::string className() const override { return "ZQRLoadingVIew"; }

  void showLoadingViewWithPercentage(double percentage);
  // Made on first use.
  std::shared_ptr<ZQRProgressView> progressView();
  // Made on first read; added to no view.
  std::shared_ptr<uikit::Label> showLablePro();
  // "12.00" gives "12", "12.50" gives "12.5"; anything else that is not a
  // number with a final "0" after its point comes back unchanged.
  static std::string getFromatePercentage(const std::string& text);

 private:
  std::shared_ptr<ZQRProgressView> progressView_;
  std::shared_ptr<uikit::Label> label_;
};

}  // namespace qf::ui
