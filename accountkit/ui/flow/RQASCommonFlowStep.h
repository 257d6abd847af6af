#pragma once

#include <memory>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "accountkit/service/RQASError.h"
#include "accountkit/ui/base/RQASBaseViewController.h"
#include "accountkit/ui/flow/RQASCommonFlowModel.h"
#include "accountkit/ui/widgets/RQASCommonFlowPicCaptchaView.h"

namespace qf::accountkit::ui {

// What the steps of the code flow share: the flow model and the image
// captcha the service may demand before it sends a code. The panel is made
// on first need and kept; while it is on the step's view the bar items are
// off, and when it leaves, the model's captcha fields are emptied, so an
// answer serves one request only.
class RQASCommonFlowStep : public RQASBaseViewController, public RQASCommonFlowPicCaptchaViewDelegate {
 public:
  // The service's code for "an image captcha is needed, or the answer was wrong".
  static constexpr int64_t kCaptchaNeededCode = 1048;

  const std::shared_ptr<RQASCommonFlowModel>& flowModel() const { return flowModel_; }
  const std::shared_ptr<RQASCommonFlowPicCaptchaView>& picCaptchaView() const { return picCaptchaView_; }
  bool captchaPanelShown() const;

  void loadPicCaptchaViewIfNeed();
  void requestPicCaptcha();
  // Takes the panel off the step's view when it is there.
  void removePicCaptchaView();
  // Both bar items of this step.
  void enableNavigationItem(bool enabled);

  void refreshCaptcha() override { requestPicCaptcha(); }
  void viewWillMoveToSuperview(uikit::View* newSuperview) override;

 protected:
  // A step of class T from its layout, holding `model` (a new one when none).
  template <class T>
  static std::shared_ptr<T> buildStep(std::shared_ptr<RQASCommonFlowModel> model) {
    auto step = buildFromNib<T>();
    if (step) step->flowModel_ = model ? std::move(model) : std::make_shared<RQASCommonFlowModel>();
    return step;
  }
  // A refused code request: code 1048 shows the panel with a fresh image
  // (and the message only when an answer was sent); any other code shows
  // the message, taking the panel away first when `removePanel`.
  void codeRequestFailed(const nlohmann::json& code, const std::string& text, bool removePanel);
  // The step's own input gives up the keyboard before the panel shows.
  virtual void resignInput() {}
  // Makes the step's weak self of the right type.
  template <class T>
  std::weak_ptr<T> weakSelf() {
    return std::static_pointer_cast<T>(sharedController());
  }

  std::shared_ptr<RQASCommonFlowModel> flowModel_;
  std::shared_ptr<RQASCommonFlowPicCaptchaView> picCaptchaView_;
};

// The failure text of a service answer: its message, else the error's description.
std::string RQAS_failureText(const std::optional<RQASError>& error, const std::string& message);

}  // namespace qf::accountkit::ui
