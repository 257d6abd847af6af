#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/ui/NavigationController.h"

namespace qf::ui {

// A navigation controller for presenting one page modally with a back
// button. The back button runs `backBlock` with the controller, or
// dismisses it when there is none; a logout closes it.
class ZQRCustomNav : public uikit::NavigationController {
 public:
  using BackBlock = std::function<void(ZQRCustomNav& nav)>;

  static std::shared_ptr<ZQRCustomNav> initWithVc(const std::shared_ptr<uikit::ViewController>& vc,
                                                  const std::string& title, BackBlock backBlock);
  explicit ZQRCustomNav(std::shared_ptr<uikit::ViewController> root);
  std::string className() const override { return "ZQRCustomNav"; }

  BackBlock backBlock;
  // What the root page's back button does.
  void back();
};

}  // namespace qf::ui
