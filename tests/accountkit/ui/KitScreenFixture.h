#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "accountkit/ui/base/RQASBaseViewController.h"
#include "accountkit/ui/web/RQASKitWebScreenPresenter.h"
#include "accountkit/ui/widgets/RQASRegVerifyTimer.h"
#include "accountkit/ui/widgets/RQASToastView.h"
#include "platform/ui/Image.h"
#include "platform/ui/Window.h"
#include "platform/web/WebView.h"
#include "platform/ui/driver/ScreenDriver.h"
#include "tests/platform/ui/UiFixture.h"
#include "tests/support/accountkit/AccountKitFixture.h"

namespace qf::accountkit::ui::test {

using uikit::driver::ScreenDriver;

struct ToolkitReset : uikit::test::UiFixture {
  using UiFixture::resetToolkit;
};

// The account-service fixture with a fresh toolkit, the kit's own toast and
// web screen installed into the service, and a host page in a key window.
class KitScreenFixture : public accountkit::test::AccountKitFixture {
 protected:
  void SetUp() override {
    AccountKitFixture::SetUp();
    ToolkitReset::resetToolkit();
    RQASToastView::resetShared();
    RQASRegVerifyTimer::resetRegistry();
    RQASKitWebScreenPresenter::installServicePresenters();
    uikit::WebView::setTrustedCaBundle(certificate().certFile);
    scriptStartup();
    startKit("zh-cn");
    host = std::make_shared<uikit::ViewController>();
    window = std::make_shared<uikit::Window>();
    window->setRootViewController(host);
    window->makeKeyAndVisible();
    window->layoutIfNeeded();
  }
  void TearDown() override {
    RQASToastView::resetShared();
    RQASRegVerifyTimer::resetRegistry();
    accountkit::RQASToastView::setEnabledToastType(7);
    uikit::WebView::setTrustedCaBundle(std::nullopt);
    window.reset();
    host.reset();
    ToolkitReset::resetToolkit();
    AccountKitFixture::TearDown();
  }
  // A kit image's name as its file is called, without the kit's folder and
  // the file's ending ("" for none), so a test reads which one shows.
  static std::string kitImageName(const std::shared_ptr<uikit::Image>& image) {
    if (!image) return "";
    const std::string folder = "QuorLoginSDKResources/";
    const std::string& name = image->name();
    if (name.rfind(folder, 0) != 0) return name;
    return std::filesystem::path(name.substr(folder.size())).stem().string();
  }
  // Lets a transition or animation of the virtual clock end.
  void finishAnimations() { advance(uikit::ViewController::kTransitionDuration + 0.01); }

  // The toast's text as a person reads it, or "" when none shows.
  static std::string toastOnScreen() {
    auto view = RQASToastView::sharedView();
    if (!view->window()) return "";
    for (const auto& v : ScreenDriver::visibleViews())
      if (v == view->messageLabel) return view->messageLabel->text();
    return "";
  }

  static std::shared_ptr<uikit::View> visibleById(const std::string& id) {
    auto found = ScreenDriver::findByAccessibilityId(id);
    return found.empty() ? nullptr : found.back();
  }

  std::shared_ptr<uikit::ViewController> host;
  std::shared_ptr<uikit::Window> window;
};

}  // namespace qf::accountkit::ui::test
