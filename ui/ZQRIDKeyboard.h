#pragma once

#include <memory>

#include "platform/ui/Button.h"
#include "platform/ui/View.h"

namespace qf::ui {

// A keyboard for identity-card numbers: the digits, "X" and delete under a
// bar with a logo and a close button. It hands each key to its text field
// as typed input and checks nothing itself.
class ZQRIDKeyboard : public uikit::View {
 public:
  static constexpr double kHeight = 260;
  static constexpr double kBarHeight = 44;
  static constexpr int64_t kXTag = 10, kZeroTag = 11, kDeleteTag = 12;

  static std::shared_ptr<ZQRIDKeyboard> initWithFrame(uikit::Rect frame);
  using View::View;
  std::string className() const override { return "ZQRIDKeyboard"; }

  double buttonHeight() const { return buttonHeight_; }
  double buttonWidth() const { return buttonWidth_; }

  void createTopView();
  std::shared_ptr<uikit::Button> createButtonWithSequence(int row, int column);
  void buttonClick(uikit::Button& key);
  void closeButtonClick(uikit::Button& button);

 private:
  void addLine(uikit::Rect frame, uikit::Color color);
  double buttonHeight_ = 0;
  double buttonWidth_ = 0;
};

}  // namespace qf::ui
