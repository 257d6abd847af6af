#pragma once

#include <memory>
#include <string>

#include "platform/ui/TextView.h"
#include "shell/pages/ZQRBaseViewController.h"

namespace qf::uikit {
class Button;
class ImageView;
class Label;
class LayoutConstraint;
class ScrollView;
}  // namespace qf::uikit

namespace qf::ui {
class LongPressButton;
class UIPlaceHolderTextView;
}  // namespace qf::ui

namespace qf::mine {

// "意见反馈", always presented: a suggestion of 15 to 150 characters (UTF-16
// units) sent to the backend, the service hotlines, and a thank-you view
// in place of the form after a successful submission. Made by name.
class ZQRFeedbackVC : public shell::ZQRBaseViewController, public uikit::TextView::Delegate {
 public:
  static constexpr const char* kClassName = "ZQRFeedbackVC";
  static constexpr size_t kMinimumLength = 15;
  static constexpr size_t kMaximumLength = 150;
  static constexpr const char* kLengthMessage = "请输入15至150字";
  static constexpr const char* kTooLongMessage = "请输入15到150字";
  static constexpr const char* kPlaceholder = "请留下您宝贵的意见和建议，我们将努力改进（15至150字）";

  // Registers the layout and the page (again after a registry was cleared).
  static void registerPage();
  std::string className() const override { return kClassName; }
  void viewDidLoad() override;
  void viewDidLayoutSubviews() override;

  void btnClick();
  void callPhone(uikit::Button& button);
  void callSelfPhone(uikit::Button& button);
  void backVC();
  void sucessCommit();
  void errorCommit();

  bool shouldChangeText(uikit::TextView& textView, uikit::TextRange range, const std::string& replacement) override;
  void textViewDidEndEditing(uikit::TextView& textView) override;

  std::shared_ptr<uikit::ScrollView> mScrollView;
  std::shared_ptr<uikit::LayoutConstraint> scrollHeight;
  std::shared_ptr<ui::UIPlaceHolderTextView> mTextView;
  std::shared_ptr<ui::LongPressButton> mButton;
  std::shared_ptr<uikit::ImageView> feedBackImageView;
  std::shared_ptr<uikit::LayoutConstraint> feedbackImageHight;
  std::shared_ptr<uikit::LayoutConstraint> imageTopConst;
  std::shared_ptr<uikit::Label> labelTitle;
  std::shared_ptr<uikit::Label> labelInfor;
  std::shared_ptr<uikit::View> viewResult;
  std::shared_ptr<uikit::Button> btnFinsh;

 private:
  std::shared_ptr<ZQRFeedbackVC> self() { return std::static_pointer_cast<ZQRFeedbackVC>(sharedController()); }
  std::shared_ptr<uikit::View> content_;
};

}  // namespace qf::mine
