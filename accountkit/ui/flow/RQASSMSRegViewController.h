/*
 * Declares a screen whose views are looked up by name in the loaded layout on each call, with no
 * cached members. make() builds an instance from the registered layout, and viewDidLoad() connects
 * the buttons to the three actions.
 */
#pragma once

#include <memory>
#include <string>

#include "accountkit/ui/base/RQASBaseViewController.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"

namespace qf::accountkit::ui {

// Registration by an SMS the user sends: shows the service's registration
// number and hands it to the messaging app once the terms are accepted.
class RQASSMSRegViewController : public RQASBaseViewController {
 public:
  static constexpr const char* kLayoutName = "RQASSMSRegViewController";

  static std::shared_ptr<RQASSMSRegViewController> make();
  static void registerLayout();
  std::string className() const override { return "RQASSMSRegViewController"; }

  // The code that uses these accessors tests each result for null first; new callers should do the
  // same.
  std::shared_ptr<uikit::Button> agreeButton() const { return outlet<uikit::Button>("agreeButton"); }
  std::shared_ptr<uikit::Button> sendButton() const { return outlet<uikit::Button>("sendButton"); }
  std::shared_ptr<uikit::Label> smsChannelLabel() const { return outlet<uikit::Label>("smsChannelLabel"); }
  std::shared_ptr<uikit::Button> serviceButton() const { return outlet<uikit::Button>("serviceButton"); }
  std::shared_ptr<uikit::Label> tipLabel() const { return outlet<uikit::Label>("tipLabel"); }

  void agreeAction();
  void sendSMSAction();
  void userProtocolAction();

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;

 private:
  template <class T>
  std::shared_ptr<T> outlet(const std::string& name) const {
    // The name is the only link to the layout, so a misspelt one still compiles.
    return layoutLoad().outlet<T>(name);
  }
};

}  // namespace qf::accountkit::ui
