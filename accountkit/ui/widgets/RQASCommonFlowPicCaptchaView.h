#pragma once

#include <memory>
#include <string>

#include "platform/runtime/NotificationCenter.h"
#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/Button.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/TextField.h"
#include "platform/ui/View.h"

namespace qf::accountkit::ui {

class RQASCommonFlowPicCaptchaViewDelegate {
 public:
  virtual ~RQASCommonFlowPicCaptchaViewDelegate() = default;
  virtual void refreshCaptcha() {}
  virtual void submitCaptchaString(const std::string& captcha) {}
  // The new superview; null when the panel is being removed.
  virtual void viewWillMoveToSuperview(uikit::View* newSuperview) {}
};

// The image-captcha panel: a dimmed full-screen layer with a card holding
// the image, a four-character input and a confirm button. It only filters
// the input and reports to its owner screen.
class RQASCommonFlowPicCaptchaView : public uikit::View, public uikit::TextField::Delegate {
 public:
  static constexpr const char* kLayoutName = "RQASCommonFlowPicCaptchaView";
  static constexpr size_t kCaptchaLength = 4;

  // A new panel from its kit layout; null when the layout yields none.
  static std::shared_ptr<RQASCommonFlowPicCaptchaView> instanceWithNib();
  // The builder of the panel's layout, registered under kLayoutName.
  static void registerLayout();

  std::string className() const override { return "RQASCommonFlowPicCaptchaView"; }

  std::weak_ptr<RQASCommonFlowPicCaptchaViewDelegate> delegate;
  std::shared_ptr<uikit::ImageView> backgroundImageView;
  std::shared_ptr<uikit::Label> tipLabel;
  std::shared_ptr<uikit::View> toplineView, leftlineView, rightlineView, bottomlineView;
  std::shared_ptr<uikit::TextField> captchaTextField;
  std::shared_ptr<uikit::Button> captchaButton;
  std::shared_ptr<uikit::ActivityIndicatorView> captchaIndicator;
  std::shared_ptr<uikit::Button> confirmButton;

  void awakeFromNib();
  void captchaBtnClick();
  void confirmBtnClick();
  void singleTap(uikit::GestureRecognizer& recognizer);
  void registerNotifications();
  void unRegisterNotifications();
  void textFieldDidChanged(const platform::Notification& note);

  bool shouldChangeCharacters(uikit::TextField&, uikit::TextRange range, const std::string&) override;
  bool textFieldShouldReturn(uikit::TextField& field) override;
  void willMoveToSuperview(uikit::View* newSuperview) override;

 private:
  std::shared_ptr<platform::ObserverToken> textObserver_;
};

}  // namespace qf::accountkit::ui
