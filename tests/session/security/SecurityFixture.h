/*
 * Gives the session security tests a logged-in client with a visible window and recorded doubles
 * for the services around it. SetUp resets the application before it builds the window, and
 * TearDown clears the globally installed objects before the network fixture goes. Tests act
 * through ScreenDriver, then use settle() to let replies arrive or advance() to move time on.
 */
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "network/SessionGate.h"
#include "network/UiComponents.h"
#include "platform/partners/DeviceFingerprintSdk.h"
#include "platform/runtime/UserDefaults.h"
#include "platform/ui/Application.h"
#include "platform/ui/Screen.h"
#include "platform/ui/ViewAnimation.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"
#include "platform/ui/driver/ScreenDriver.h"
#include "shell/services/ZQRConstant.h"
#include "tests/support/net/NetworkCoreFixture.h"
#include "tests/ui/RecordingSessionGate.h"
#include "ui/InfoBox.h"
#include "ui/UIApplicationMCAlertView.h"
#include "ui/ZQRUiComponents.h"

namespace qf::session::test {

using uikit::driver::ScreenDriver;

// The constant answer lets tests compare the `blackBox` parameter exactly.
struct FixedFingerprint : platform::partners::DeviceFingerprintSdk {
  void initWithOptions(const nlohmann::json&) override {}
  std::string getDeviceInfo() override { return "bb"; }
};

// A logged-in user (token "tk123"), a device fingerprint "bb", the pinned
// loopback REST server, and a key window with a plain page on which boxes,
// keyboards and alerts show.
class SecurityFixture : public network::testing::NetworkCoreFixture {
 protected:
  void SetUp() override {
    NetworkCoreFixture::SetUp();
    session_->loggedIn = true;
    session_->token = "tk123";
    session_->uid = "u1";
    platform::partners::DeviceFingerprintSdk::install(std::make_shared<FixedFingerprint>());
    uikit::Application::reset();
    // Tests count animation records from zero, so those of an earlier test must go.
    uikit::ViewAnimation::clearRecords();
    gate = std::make_shared<ui::test::RecordingSessionGate>();
    // Closes the view only if it is an InfoBox; the cast gives null for other views, which are
    // left alone.
    gate->closeBox = [](const std::shared_ptr<uikit::View>& v) {
      if (auto box = std::dynamic_pointer_cast<ui::InfoBox>(v)) box->hiden();
    };
    network::setSessionGate(gate);
    network::setUiComponents(std::make_shared<ui::ZQRUiComponents>());
    page = std::make_shared<uikit::ViewController>();
    window = std::make_shared<uikit::Window>(uikit::Screen::bounds());
    window->setRootViewController(page);
    window->makeKeyAndVisible();
    // Laying out at once gives the page its place before a test adds views to it.
    window->layoutIfNeeded();
  }
  void TearDown() override {
    platform::partners::DeviceFingerprintSdk::install(nullptr);
    network::setSessionGate(nullptr);
    network::setUiComponents(nullptr);
    // The alert window is reset along with the test's own window, so an alert left open does not
    // reach the next test.
    ui::UIApplicationMCAlertView::resetAlertWindow();
    page.reset();
    window.reset();
    uikit::Application::reset();
    NetworkCoreFixture::TearDown();
  }

  bool shows(const std::string& text) const { return !ScreenDriver::findByText(text).empty(); }
  // Runs the loop (reply completions included) until `done` holds.
  bool settle(const std::function<bool()>& done) {
    bool ok = qf::testing::pumpUntil(done);
    // Work queued behind the awaited change runs too, even after a timeout. The returned value is
    // the one from the wait; `done` is not evaluated again afterwards.
    runUntilIdle();
    return ok;
  }

  std::shared_ptr<ui::test::RecordingSessionGate> gate;
  std::shared_ptr<uikit::ViewController> page;
  std::shared_ptr<uikit::Window> window;
};

}  // namespace qf::session::test
