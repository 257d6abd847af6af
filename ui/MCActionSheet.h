#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/ActionSheet.h"
#include "platform/ui/ViewController.h"

namespace qf::uikit {
class AlertController;
}

namespace qf::ui {

// A system action sheet that answers through one callback: the destructive
// button, when given, is 0, the others follow in order and the cancel
// button is last. Presented from the top-most page, as a child of which the
// holder lives until the clean-up after its answer.
class MCActionSheet : public uikit::ViewController, public uikit::ActionSheet::Delegate {
 public:
  std::string className() const override { return "MCActionSheet"; }

  // No title, cancel "取消". The title lists end at their first empty entry.
  static std::shared_ptr<MCActionSheet> initWithOtherButtonTitles(const std::vector<std::string>& otherButtonTitles);
  static std::shared_ptr<MCActionSheet> initWithTitle(const std::string& title, const std::string& cancelButtonTitle,
                                                      const std::vector<std::string>& otherButtonTitles);
  static std::shared_ptr<MCActionSheet> initWithTitle(const std::string& title, const std::string& cancelButtonTitle,
                                                      const std::string& destructiveButtonTitle,
                                                      const std::vector<std::string>& otherButtonTitles);
  // The builder: every title of the list.
  static std::shared_ptr<MCActionSheet> initWithTitleArray(const std::string& title,
                                                           const std::string& cancelButtonTitle,
                                                           const std::string& destructiveButtonTitle,
                                                           const std::vector<std::string>& otherButtonTitleArray);

  void showWithCompletionBlock(std::function<void(int)> block);
  void clickedIndex(int index);
  void actionSheetClickedButtonAtIndex(uikit::ActionSheet& sheet, int index) override;

  std::function<void(int)> completeBlock;
  std::shared_ptr<uikit::AlertController> alertController;
  std::shared_ptr<uikit::ActionSheet> actionSheet;

 private:
  void present();
};

}  // namespace qf::ui
