#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/LayoutConstraint.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/RichLinkLabel.h"
#include "platform/ui/TableViewCell.h"
#include "web/chat/ZQRChatAcceptModel.h"

namespace qf::web::chat {

// One text of the chat as a bubble: the user's own on the right with its
// send state and a resend, the service's on the left. Emoji codes show as
// images; links open in the app's web page on a long press.
class ZQRChatItemCell : public uikit::TableViewCell,
                        public uikit::AlertView::Delegate,
                        public uikit::GestureRecognizer::Delegate {
 public:
  static constexpr const char* kLayoutName = "ZQRChatItemCell";
  static constexpr int64_t kSpinnerTag = 101;
  static constexpr const char* kResendTitle = "重发该消息？";

  static std::shared_ptr<ZQRChatItemCell> load();

  ZQRChatItemCell();
  std::string className() const override { return "ZQRChatItemCell"; }

  void awakeFromNib();
  const std::shared_ptr<ZQRChatAcceptModel>& modle() const { return modle_; }
  void setModle(std::shared_ptr<ZQRChatAcceptModel> model);

  // The stack that long-pressed links are pushed on (held weakly).
  std::shared_ptr<uikit::NavigationController> delegate() const { return delegate_.lock(); }
  void setDelegate(std::weak_ptr<uikit::NavigationController> delegate) { delegate_ = std::move(delegate); }

  // Stores `originlwdith` and `dealWithHeight` in the model and returns the
  // row height for a bubble area `width` wide.
  static double heightForModel(ZQRChatAcceptModel& model, double width);
  static double heightForExpressionText(const uikit::AttributedString& text, double width);
  // The model's text with the table's codes as inline images.
  static uikit::AttributedString expressionText(const std::string& content);
  // "[" + letters, digits or CJK ideographs + "]".
  static bool isExpressionCode(std::string_view text);

  void tapState();
  void alertViewClickedButtonAtIndex(uikit::AlertView& alertView, int index) override;
  bool gestureRecognizerShouldReceiveTouch(uikit::GestureRecognizer& recognizer, const uikit::Touch& touch) override;

  std::shared_ptr<uikit::ImageView> imageLeft;
  std::shared_ptr<uikit::ImageView> imageRight;
  std::shared_ptr<uikit::LayoutConstraint> leadingLeft;
  std::shared_ptr<uikit::LayoutConstraint> leadingRight;
  std::shared_ptr<uikit::ImageView> imageState;
  // The bubble's width, which follows the measured `originlwdith`.
  std::shared_ptr<uikit::LayoutConstraint> bubbleWidth;
  std::shared_ptr<uikit::ImageView> imageLeftArrow;
  std::shared_ptr<uikit::ImageView> imageRightArrow;
  std::shared_ptr<uikit::RichLinkLabel> contentLabel() const { return contentLabel_.lock(); }
  void setContentLabel(const std::shared_ptr<uikit::RichLinkLabel>& label) { contentLabel_ = label; }
  // The spinner inside the state icon, once one was needed.
  std::shared_ptr<uikit::ActivityIndicatorView> spinner() const;

 private:
  void startSpinner();
  void stopSpinner();
  static void styleBubble(uikit::RichLinkLabel& label);

  std::shared_ptr<ZQRChatAcceptModel> modle_;
  std::weak_ptr<uikit::NavigationController> delegate_;
  std::weak_ptr<uikit::RichLinkLabel> contentLabel_;
};

}  // namespace qf::web::chat
