/*
 * Runs the captcha detour that the steps share. When a code request is refused because a captcha
 * is needed, it covers the screen with a panel, loads a picture and keeps the picture's id in the
 * flow model; the step then sends the answer with a new request. The panel coming and going
 * switches the navigation buttons off and on, and its removal clears both captcha values.
 */
#include "accountkit/ui/flow/RQASCommonFlowStep.h"

#include "accountkit/service/RQASExtension.h"
#include "accountkit/service/RQASResourceBundle.h"
#include "accountkit/service/RQASUserManager.h"
#include "accountkit/ui/base/RQASHelpers.h"
#include "accountkit/ui/widgets/RQASToastView.h"
#include "platform/ui/BarButtonItem.h"

namespace qf::accountkit::ui {

// The message wins; the error's description is used only when the message is empty.
std::string RQAS_failureText(const std::optional<RQASError>& error, const std::string& message) {
  if (message.empty() && error) return error->description;
  return message;
}

bool RQASCommonFlowStep::captchaPanelShown() const {
  return picCaptchaView_ && picCaptchaView_->superview() != nullptr;
}

// Reuses one panel, emptied on each call. If the panel can't be made it returns, and
// requestPicCaptcha then finds null and returns too.
void RQASCommonFlowStep::loadPicCaptchaViewIfNeed() {
  resignInput();
  if (!picCaptchaView_) {
    picCaptchaView_ = RQASCommonFlowPicCaptchaView::instanceWithNib();
    if (!picCaptchaView_) return;
    picCaptchaView_->delegate = std::static_pointer_cast<RQASCommonFlowPicCaptchaViewDelegate>(
        std::static_pointer_cast<RQASCommonFlowStep>(sharedController()));
  }
  if (picCaptchaView_->superview() != view()) {
    picCaptchaView_->setFrame(view()->bounds());
    view()->addSubview(picCaptchaView_);
  }
  picCaptchaView_->captchaTextField->setText("");
  picCaptchaView_->confirmButton->setEnabled(false);
}

void RQASCommonFlowStep::requestPicCaptcha() {
  auto panel = picCaptchaView_;
  if (!panel) return;
  panel->captchaButton->hidden = true;
  panel->captchaIndicator->hidden = false;
  panel->captchaIndicator->startAnimating();
  auto self = std::static_pointer_cast<RQASCommonFlowStep>(sharedController());
  auto done = [panel] {
    panel->captchaButton->hidden = false;
    panel->captchaIndicator->stopAnimating();
    panel->captchaIndicator->hidden = true;
  };
  RQASUserManager::defaultUserManager().requestCaptchaSuccess(
      [self, panel, done](const std::optional<std::string>& captchaId, const std::vector<uint8_t>& bytes) {
        done();
        auto image = RQAS_captchaImage(bytes);
        if (!image) {
          RQASToastView::showWithMessage(RQAS_kitText("图片数据格式错误"), RQASToastTypeError);
          return;
        }
        panel->captchaButton->setBackgroundImage(image, uikit::Normal);
        // Stored only once the picture has decoded, so the id belongs to the picture on screen.
        self->flowModel_->captchaId = captchaId.value_or("");
      },
      [done](const std::optional<RQASError>& error, const nlohmann::json&, const std::string& message) {
        RQASToastView::showWithMessage(RQAS_failureText(error, message), RQASToastTypeError);
        done();
      });
}

// Does nothing when the panel isn't on screen.
void RQASCommonFlowStep::removePicCaptchaView() {
  if (picCaptchaView_ && picCaptchaView_->superview()) picCaptchaView_->removeFromSuperview();
}

void RQASCommonFlowStep::enableNavigationItem(bool enabled) {
  for (const auto& item : {navigationItem().leftBarButtonItem(), navigationItem().rightBarButtonItem()}) {
    if (!item) continue;
    item->enabled = enabled;
    if (auto control = std::dynamic_pointer_cast<uikit::Control>(item->customView())) control->setEnabled(enabled);
  }
}

// A null superview means the panel is leaving: a stale id or answer must not go out with the next
// request, and a blank answer keeps the next first refusal quiet in codeRequestFailed.
void RQASCommonFlowStep::viewWillMoveToSuperview(uikit::View* newSuperview) {
  if (!newSuperview) {
    enableNavigationItem(true);
    flowModel_->captchaId = "";
    flowModel_->captchaString = "";
  } else if (isViewLoaded() && newSuperview == view().get()) {
    enableNavigationItem(false);
  }
}

void RQASCommonFlowStep::codeRequestFailed(const nlohmann::json& code, const std::string& text, bool removePanel) {
  if (RQAS_errorCodeValue(code) == kCaptchaNeededCode) {
    // A second 1048 means the answer sent was wrong; the first only asks for one.
    if (!RQAS_isBlankString(flowModel_->captchaString)) RQASToastView::showWithMessage(text, RQASToastTypeError);
    loadPicCaptchaViewIfNeed();
    requestPicCaptcha();
    return;
  }
  // Any other failure can close the panel, which also clears the captcha values.
  if (removePanel) removePicCaptchaView();
  RQASToastView::showWithMessage(text, RQASToastTypeError);
}

}  // namespace qf::accountkit::ui
