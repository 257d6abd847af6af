#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/ui/View.h"

namespace qf::uikit {

class Window;

// The older alert: a box of title, message and buttons over a dim layer in
// a window of its own at alert level. Buttons are numbered in the order
// they were added; the cancel button, given when the alert is made, is 0.
// A tap on a button tells the delegate that index and then dismisses the
// alert. The alert keeps itself alive while it is shown.
class AlertView : public View {
 public:
  struct Delegate {
    virtual ~Delegate() = default;
    virtual void alertViewClickedButtonAtIndex(AlertView& alertView, int index) = 0;
  };

  // An empty cancel title adds no cancel button.
  static std::shared_ptr<AlertView> make(std::string title, std::string message,
                                         std::weak_ptr<Delegate> delegate, const std::string& cancelButtonTitle,
                                         const std::vector<std::string>& otherButtonTitles = {});
  AlertView();
  std::string className() const override { return "AlertView"; }

  std::string title;
  std::string message;
  std::weak_ptr<Delegate> delegate;

  // The new button's index.
  int addButtonWithTitle(const std::string& title);
  int numberOfButtons() const { return static_cast<int>(buttons_.size()); }
  // "" for an index out of range.
  std::string buttonTitleAtIndex(int index) const;
  // -1 when there is none.
  int cancelButtonIndex() const { return cancelIndex_; }
  void setCancelButtonIndex(int index);

  // Puts the alert on screen, in front of everything, and makes its window
  // key. A second show while visible does nothing.
  void show();
  bool isVisible() const { return visible_; }
  // Takes the alert off screen without telling the delegate; the window that
  // was key before the alert is key again.
  void dismissWithClickedButtonIndex(int index, bool animated);
  // What a tap on the button does (false for an index out of range).
  bool clickButton(int index);

  std::string describeContent() const override;

 private:
  void build();
  std::vector<std::string> buttons_;
  int cancelIndex_ = -1;
  bool visible_ = false;
  std::shared_ptr<Window> window_;
  std::weak_ptr<Window> previousKey_;
  std::shared_ptr<AlertView> self_;
};

}  // namespace qf::uikit
