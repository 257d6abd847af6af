#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/ui/Button.h"
#include "platform/ui/SegmentedControl.h"
#include "platform/ui/TextField.h"
#include "shell/pages/ZQRBaseViewController.h"

namespace qf::web {

// The developers' page for trying an address in the web container: it opens
// as a banner link that asks for a login does, with the token and user-id
// variables appended on request. Made by name from the developer settings.
class ZQRTestHTMLVC : public shell::ZQRBaseViewController, public uikit::TextField::Delegate {
 public:
  static constexpr const char* kClassName = "ZQRTestHTMLVC";
  static constexpr const char* kTitle = "调试HTML5";
  static constexpr const char* kInitialAddress = "html5_test";
  // Segment 0 appends the variable, segment 1 leaves it out.
  static constexpr int kAppend = 0;
  static constexpr int kLeaveOut = 1;

  // The page under its name and its layout (again after a test cleared the
  // registry); both are registered when the program loads.
  static void registerPage();
  std::string className() const override { return kClassName; }
  void viewDidLoad() override;
  void touchesBegan(const std::vector<uikit::Touch>& touches) override;

  void textFieldDidChange(uikit::TextField& field);
  void didClickTokenSegmentControll(uikit::SegmentedControl& control);
  void didClickUserIdSegmentControll(uikit::SegmentedControl& control);
  void didClickTestBtn();
  void postWebVcWithAppUrl();

  // Made by the layout, owned by the page's view.
  std::weak_ptr<uikit::TextField> addressTextField;
  std::weak_ptr<uikit::Button> testBtn;
  std::weak_ptr<uikit::SegmentedControl> tokenSegmentController;
  std::weak_ptr<uikit::SegmentedControl> userIdSegmentController;

  std::string tokenStr = "{{token}}";
  std::string userIdStr = "{{quorUserId}}";
  // The address as last typed: the base the variables are appended to.
  std::string temporaryStr;
  std::string originalUrlString;

 private:
  void showAddressWithVariables();
};

}  // namespace qf::web
