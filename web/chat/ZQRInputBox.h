#pragma once

#include <memory>
#include <string>

#include "platform/ui/Button.h"
#include "platform/ui/TextView.h"
#include "platform/ui/View.h"

namespace qf::web::chat {

// The chat's input bar: the picture button on the left, the text box in the
// middle and the emoji/keyboard switch on the right. The bar's height is the
// page's to set (the box grows with its text); the parts keep to the bottom
// edge and the box fills the height less 6 points above and below.
class ZQRInputBox : public uikit::View {
 public:
  static constexpr double kHeight = 45;
  static constexpr double kTextInset = 6;
  static constexpr double kButtonSide = 36;
  static constexpr int64_t kEmojiTag = 10;
  static constexpr const char* kEmojiImage = "表情icon";
  static constexpr const char* kPictureTitle = "+";
  static constexpr const char* kPictureId = "inputBox_BtnPic";

  static std::shared_ptr<ZQRInputBox> make(double width);
  std::string className() const override { return "ZQRInputBox"; }

  const std::shared_ptr<uikit::TextView>& textView() const { return textView_; }
  const std::shared_ptr<uikit::Button>& emojiButton() const { return emojiButton_; }
  const std::shared_ptr<uikit::Button>& pictureButton() const { return pictureButton_; }

  void layoutSubviews() override;

 private:
  std::shared_ptr<uikit::TextView> textView_;
  std::shared_ptr<uikit::Button> emojiButton_;
  std::shared_ptr<uikit::Button> pictureButton_;
  std::shared_ptr<uikit::View> topLine_;
};

}  // namespace qf::web::chat
