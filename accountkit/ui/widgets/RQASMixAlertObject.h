#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/ui/AlertView.h"
#include "platform/ui/ViewController.h"

namespace qf::accountkit::ui {

// A two-button alert whose buttons run blocks: the alert controller from
// system version 8.0 on, the older alert view below it. Exactly one block
// runs per alert; the object keeps itself alive until then.
class RQASMixAlertObject : public uikit::AlertView::Delegate,
                           public std::enable_shared_from_this<RQASMixAlertObject> {
 public:
  std::function<void()> cancelBlock;
  std::function<void()> otherBlock;

  // `from` may be null: the alert is then presented from the top of the
  // first window's presentation chain (below any alert already showing).
  void showAlertViewFrom(uikit::ViewController* from, const std::string& title, const std::string& message,
                         const std::string& cancelButtonTitle, std::function<void()> cancelHandle,
                         const std::string& otherButtonTitle, std::function<void()> otherHandle);

  void alertViewClickedButtonAtIndex(uikit::AlertView& alertView, int index) override;

  // Compares dotted version texts number by number.
  static bool systemVersionAtLeast(const std::string& version, const std::string& minimum);

 private:
  std::shared_ptr<RQASMixAlertObject> retainSelf_;
};

}  // namespace qf::accountkit::ui
