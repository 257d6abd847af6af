#pragma once

#include <memory>
#include <string>

#include "platform/ui/Label.h"

namespace qf::uikit {
class NavigationController;
}

namespace qf::cards {

// "查看支持银行": a tap pushes the supported-banks page, when the app has one.
class CardLimitLab : public uikit::Label {
 public:
  static constexpr const char* kBanksPageName = "ZQRPayBankAndLimitViewController";

  static std::shared_ptr<CardLimitLab> initWithOff(double y, const std::shared_ptr<uikit::NavigationController>& nav);
  using uikit::Label::Label;
  std::string className() const override { return "CardLimitLab"; }

  void tapAction();

 private:
  std::weak_ptr<uikit::NavigationController> nav_;
};

}  // namespace qf::cards
