#include "features/buy/ZQRPayResultBaseViewController.h"

#include "platform/ui/Application.h"
#include "platform/ui/Color.h"
#include "platform/ui/LayoutResources.h"
#include "platform/ui/Screen.h"
#include "shell/pages/ZQRNav.h"
#include "ui/InfoBox.h"

namespace qf::buy {

void ZQRPayResultBaseViewController::showViewControllerBtnClickBlock(BtnClick block) {
  if (!showWindow_ || !showWindow_->rootViewController()) {
    showWindow_ = std::make_shared<uikit::Window>(uikit::Screen::bounds());
    showWindow_->backgroundColor = uikit::Color::clear();
    showWindow_->windowLevel = uikit::Window::kLevelNormal;
    showWindow_->accessibilityValue = kWindowMark;
    auto nav = shell::ZQRNav::initWithRootViewController(sharedController());
    showWindow_->setRootViewController(nav);
    nav->view()->setFrame(showWindow_->bounds());
    nav->view()->backgroundColor = uikit::Color::clear();
  }
  showWindow_->makeKeyAndVisible();
  btnClick_ = std::move(block);
}

void ZQRPayResultBaseViewController::loadViewFromLayout(const std::string& layoutName) {
  auto root = uikit::LayoutResources::load(layoutName, sharedController()).first();
  if (!root) return ZQRBaseViewController::loadView();
  setView(root);
}

void ZQRPayResultBaseViewController::dissMissShowView() {
  if (presentedViewController()) dismiss(false);
  if (!showWindow_) return;
  auto keep = sharedController();
  // A box the page opened on its window (the hotline's call box) goes with
  // the page instead of waiting in the hidden window for its next showing.
  if (auto dim = showWindow_->viewWithTag(ui::InfoBox::kVisionTag); dim && dim != showWindow_) {
    for (const auto& v : dim->subviews()) {
      if (auto box = std::dynamic_pointer_cast<ui::InfoBox>(v)) box->hiden();
    }
  }
  showWindow_->hide();
  // The window's stack holds this page; letting it go ends the cycle, so the
  // page (and with it the window) goes once its caller lets go.
  showWindow_->setRootViewController(nullptr);
}

}  // namespace qf::buy
