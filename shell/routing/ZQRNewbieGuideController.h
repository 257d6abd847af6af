#pragma once

#include <string>

#include "shell/pages/ZQRBaseViewController.h"

namespace qf::shell {

// The newbie guide, opened only by the route "NewbieGuide"; its title comes
// from the route parameter "title".
class ZQRNewbieGuideController : public ZQRBaseViewController {
 public:
  static constexpr const char* kBackgroundImage = "finder_noviceguide_bg";
  std::string className() const override { return "ZQRNewbieGuideController"; }
  void viewDidLoad() override;
};

}  // namespace qf::shell
