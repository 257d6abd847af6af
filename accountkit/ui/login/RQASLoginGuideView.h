#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/View.h"

namespace qf::accountkit::ui {

// The full-screen advertisement for face login. It only reports which
// button was tapped (0 close, 1 partner login); its opener hides it.
class RQASLoginGuideView : public uikit::View {
 public:
  // The guide with its whole content built for that frame.
  static std::shared_ptr<RQASLoginGuideView> initWithFrame(uikit::Rect frame);
  explicit RQASLoginGuideView(uikit::Rect frame);
  std::string className() const override { return "RQASLoginGuideView"; }

  std::function<void(long index)> buttonClickBlock;

  std::shared_ptr<uikit::ImageView> backgroundView;
  std::shared_ptr<uikit::Button> closeButton;
  std::shared_ptr<uikit::Button> loginButton;
  std::shared_ptr<uikit::Label> contentUpLable;
  std::shared_ptr<uikit::Label> contentDownLable;

  void onCloseButtonClicked();
  void onLoginButtonClicked();

 private:
  void pInitSubViews();
};

}  // namespace qf::accountkit::ui
