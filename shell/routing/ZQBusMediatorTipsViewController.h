#pragma once

#include <memory>
#include <string>

#include "platform/ui/ViewController.h"

namespace qf::uikit {
class Label;
}

namespace qf::shell {

// A page that says why a route showed nothing: type 0 no page found, 1 an
// unsupported URL, 2 parameters that do not fit; any other type says nothing.
class ZQBusMediatorTipsViewController : public uikit::ViewController {
 public:
  static std::shared_ptr<ZQBusMediatorTipsViewController> notFoundTipController();
  static std::shared_ptr<ZQBusMediatorTipsViewController> notSupportTipController();
  static std::shared_ptr<ZQBusMediatorTipsViewController> errorParamsTipController();
  static std::string tipsText(long long type);

  std::string className() const override { return "ZQBusMediatorTipsViewController"; }
  void loadView() override;
  void viewDidLoad() override;

  long long tipsType = 0;
  std::weak_ptr<uikit::Label> tipsLabel;
};

}  // namespace qf::shell
