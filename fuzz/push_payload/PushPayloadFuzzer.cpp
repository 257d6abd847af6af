// A remote notification's payload, parsed by the plain (not recursive)
// parser as the push service hands it over, so a payload of any depth
// reaches the delegate; the seeds hold some tens of thousands of levels.
// The delegate takes it on one of its three roads (byte 0,
// modulo 3): arriving while the app is active (the banner, then tapped),
// arriving while it is inactive (opened at once), or opened by the user from
// the notification list. The tab controller then decides what page the
// payload opens. The pages it may open are small stand-ins registered under
// their class names, and the web container only records the address, so no
// real page is built or shown and nothing goes to the network.
//
// What must hold for every payload: nothing crashes, one payload opens at
// most one page, and only http(s) addresses reach the web container.

#include <algorithm>
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "fuzz/support/FuzzSandbox.h"
#include "platform/runtime/ClassRegistry.h"
#include "platform/runtime/RunLoop.h"
#include "platform/ui/Application.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Window.h"
#include "session/WebContainer.h"
#include "shell/pages/ZQRNav.h"
#include "shell/routing/PageInputs.h"
#include "shell/startup/AppDelegate.h"
#include "shell/startup/ZQRMainViewController.h"
#include "shell/startup/ZQRPushView.h"

namespace {

using qf::shell::AppDelegate;
using qf::shell::ZQRMainViewController;
using qf::shell::ZQRPushView;
using qf::uikit::Application;
using qf::uikit::ViewController;

class ProductDetailPage : public ViewController, public qf::shell::ZQRProjectDetailInput {
 public:
  std::string className() const override { return "ZQRFixedFinacialDetailViewController"; }
  void setProjectDetailMoel(std::shared_ptr<qf::wealth::ZQRProjectDetailModel> model) override {
    model_ = std::move(model);
  }
  std::shared_ptr<qf::wealth::ZQRProjectDetailModel> projectDetailMoel() const override { return model_; }

 private:
  std::shared_ptr<qf::wealth::ZQRProjectDetailModel> model_;
};

class CurrentDepositPage : public ViewController, public qf::shell::ZQRDisplayCodeInput {
 public:
  std::string className() const override { return "ZQRCurrentFinancialVC"; }
  void setDisplayCode(const std::string& code) override { code_ = code; }
  std::string displayCode() const override { return code_; }

 private:
  std::string code_;
};

class NewsDetailPage : public ViewController {
 public:
  std::string className() const override { return "ZQRNewsDetailViewController"; }
};

bool isWebAddress(const std::string& url) {
  std::string head = url.substr(0, 8);
  std::transform(head.begin(), head.end(), head.begin(), [](unsigned char c) { return std::tolower(c); });
  return head.rfind("http://", 0) == 0 || head.rfind("https://", 0) == 0;
}

// Records what would be loaded instead of loading it.
class RecordingWebContainer : public qf::session::WebContainer {
 public:
  std::shared_ptr<ViewController> createWebViewWithUrl(const std::string& url, const std::string&) override {
    if (!isWebAddress(url)) std::abort();  // a payload must not load files or other schemes
    return std::make_shared<ViewController>();
  }
  void resetWebViewUserAgent() override {}
  bool isUserStatusReadyForWebView() override { return false; }
  void updateUserStatusForWebView() override {}
};

struct World {
  std::shared_ptr<AppDelegate> delegate = std::make_shared<AppDelegate>();
  std::shared_ptr<qf::uikit::Window> window = std::make_shared<qf::uikit::Window>(qf::uikit::Screen::bounds());
  std::shared_ptr<ZQRMainViewController> tabs = ZQRMainViewController::make();
  std::vector<std::shared_ptr<qf::uikit::NavigationController>> navs;

  World() {
    auto& registry = qf::platform::ClassRegistry::shared();
    registry.registerType<ProductDetailPage, ViewController>("ZQRFixedFinacialDetailViewController", "");
    registry.registerType<CurrentDepositPage, ViewController>("ZQRCurrentFinancialVC", "");
    registry.registerType<NewsDetailPage, ViewController>("ZQRNewsDetailViewController", "");
    qf::session::setWebContainer(std::make_shared<RecordingWebContainer>());

    std::vector<std::shared_ptr<ViewController>> children;
    for (int i = 0; i < 4; ++i) {
      auto nav = qf::shell::ZQRNav::initWithRootViewController(std::make_shared<ViewController>());
      navs.push_back(nav);
      children.push_back(nav);
    }
    tabs->setViewControllers(std::move(children));
    window->setRootViewController(tabs);
    window->makeKeyAndVisible();
    qf::platform::RunLoop::main().runUntilIdle();
  }

  // Back to Home with every stack at its root and no banner left.
  void reset() {
    for (const auto& nav : navs) {
      if (nav->presentedViewController()) nav->dismiss(false);
      nav->popToRoot(false);
    }
    tabs->setSelectedIndex(0);
    auto subviews = window->subviews();
    for (const auto& view : subviews) {
      if (std::dynamic_pointer_cast<ZQRPushView>(view)) view->removeFromSuperview();
    }
    qf::platform::RunLoop::main().runUntilIdle();
  }

  size_t pagesOpened() const {
    size_t opened = 0;
    for (const auto& nav : navs) opened += nav->viewControllers().size() - 1;
    return opened;
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  qf::fuzz::fuzzSandbox();
  static World world;
  if (size == 0) return 0;
  const auto road = data[0] % 3;
  auto payload = nlohmann::json::parse(qf::fuzz::textOf(data + 1, size - 1), nullptr, false);
  if (payload.is_discarded() || !payload.is_object()) return 0;

  auto& app = Application::shared();
  auto& loop = qf::platform::RunLoop::main();
  if (road == 0) {
    app.becomeActive();
    world.delegate->didReceiveRemoteNotification(app, payload);
    loop.advance(ZQRPushView::kSlideDuration);
    // The user taps the banner while it shows.
    auto subviews = world.window->subviews();
    for (const auto& view : subviews) {
      if (auto banner = std::dynamic_pointer_cast<ZQRPushView>(view)) banner->pushVc();
    }
  } else if (road == 1) {
    app.resignActive();
    world.delegate->didReceiveRemoteNotification(app, payload);
  } else {
    world.delegate->didReceiveNotificationResponse(payload, true);
  }
  // Past the tab switch delay, the push animation and the banner's stay.
  loop.advance(ZQRPushView::kShowSeconds + 2 * ZQRPushView::kSlideDuration + 1);
  if (world.pagesOpened() > 1) std::abort();
  world.reset();
  return 0;
}
