#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/ui/AlertButtonList.h"
#include "platform/ui/View.h"

namespace qf::uikit {

// The older action sheet: a panel of stacked buttons that rises from the
// bottom of a view's window over a dim layer. Buttons are numbered in the
// order they were added (the destructive button, given when the sheet is
// made, is 0). A tap on a button tells the delegate that index and then
// dismisses the sheet. The sheet keeps itself alive while it is shown.
class ActionSheet : public View, public AlertButtonList {
 public:
  struct Delegate {
    virtual ~Delegate() = default;
    virtual void actionSheetClickedButtonAtIndex(ActionSheet& sheet, int index) = 0;
  };

  // An empty destructive title adds no destructive button.
  static std::shared_ptr<ActionSheet> make(std::string title, std::weak_ptr<Delegate> delegate,
                                           const std::string& destructiveButtonTitle);
  ActionSheet();
  std::string className() const override { return "ActionSheet"; }

  std::string title;
  std::weak_ptr<Delegate> delegate;

  int destructiveButtonIndex() const { return destructiveIndex_; }

  // Shows the sheet over the window of `view`; nothing when it has none.
  void showInView(const std::shared_ptr<View>& view);
  bool isVisible() const { return visible_; }
  // Takes the sheet off screen without telling the delegate.
  void dismissWithClickedButtonIndex(int index, bool animated);
  bool clickButton(int index);

  std::string describeContent() const override;

 private:
  void build();
  int destructiveIndex_ = -1;
  bool visible_ = false;
  std::shared_ptr<ActionSheet> self_;
};

}  // namespace qf::uikit
