/*
 * Declares the region page, which keeps its views as shared members because its callbacks reach
 * them after loading. The caller sets param; without it the next button does nothing.
 */
#pragma once

#include <memory>
#include <string>

#include "features/cards/base/ChangeCardParamModel.h"
#include "shell/pages/ZQRBaseViewController.h"

namespace qf::uikit {
class ScrollView;
class TextField;
}  // namespace qf::uikit
namespace qf::ui {
class LongPressButton;
}

namespace qf::cards {

class ZQRAddressPickView;

// Where the user registered his account: a province and a city from the
// region wheels that slide up from the bottom.
class ZQRCommitChangeCardMessageVC : public shell::ZQRBaseViewController {
 public:
  static constexpr const char* kQuestion = "您注册珂垣账户的所在地是?";
  // Screen height in points up to which the content shifts while the wheels are open.
  static constexpr double kSmallScreen = 568;
  static constexpr double kSlide = 200;

  std::string className() const override { return "ZQRCommitChangeCardMessageVC"; }
  void viewDidLoad() override;

  // Loads the region map; a call made while another is pending is ignored.
  void request();
  void didClickPickAddressField();
  void tapBackGroundView();

  std::shared_ptr<ChangeCardParamModel> param;
  std::shared_ptr<uikit::ScrollView> backGroundScorllView;
  std::shared_ptr<uikit::View> panel;
  std::shared_ptr<uikit::TextField> pickAddressField;
  std::shared_ptr<ZQRAddressPickView> addressPickView;
  std::shared_ptr<ui::LongPressButton> nextBtn;

 private:
  std::shared_ptr<ZQRCommitChangeCardMessageVC> self() {
    return std::static_pointer_cast<ZQRCommitChangeCardMessageVC>(shared_from_this());
  }
  void build();
  // Takes the wheels' result; when chosen is false, text is empty and the next button is disabled.
  void complete(bool chosen, const std::string& text);
  void nextAction();
  void slideBack();
  bool requesting_ = false;
  // True from a panel tap until the main run loop runs the posted reset.
  bool panelTapped_ = false;
};

}  // namespace qf::cards
