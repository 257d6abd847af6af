#pragma once

#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "network/SessionGate.h"
#include "network/UiComponents.h"
#include "platform/runtime/RunLoop.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/Application.h"
#include "platform/ui/Screen.h"
#include "platform/ui/ViewAnimation.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"
#include "platform/ui/driver/ScreenDriver.h"
#include "tests/support/runtime/RuntimeFixture.h"
#include "tests/ui/RecordingSessionGate.h"
#include "ui/InfoBox.h"
#include "ui/UIApplicationMCAlertView.h"
#include "ui/ZQRUiComponents.h"

namespace qf::ui::test {

using uikit::driver::ScreenDriver;

// A key window of the screen's size with a plain page, the recording gate
// installed (its sweep hides boxes as the real gate does) and the shared
// components installed for the network layer.
class UiComponentsFixture : public qf::testing::RuntimeFixture {
 public:
  void SetUp() override {
    RuntimeFixture::SetUp();
    uikit::Application::reset();
    uikit::ViewAnimation::clearRecords();
    gate = std::make_shared<RecordingSessionGate>();
    gate->closeBox = [](const std::shared_ptr<uikit::View>& v) {
      if (auto box = std::dynamic_pointer_cast<InfoBox>(v)) box->hiden();
    };
    network::setSessionGate(gate);
    network::setUiComponents(std::make_shared<ZQRUiComponents>());
    page = std::make_shared<uikit::ViewController>();
    window = std::make_shared<uikit::Window>(uikit::Screen::bounds());
    window->setRootViewController(page);
    window->makeKeyAndVisible();
    window->layoutIfNeeded();
    start = loop().now();
  }
  void TearDown() override {
    network::setSessionGate(nullptr);
    network::setUiComponents(nullptr);
    UIApplicationMCAlertView::resetAlertWindow();
    uikit::AlertController::setAvailable(true);
    page.reset();
    window.reset();
    uikit::Application::reset();
    RuntimeFixture::TearDown();
  }

  bool shows(const std::string& text) const { return !ScreenDriver::findByText(text).empty(); }
  // Seconds since the test began (or since mark()), for event logs.
  void mark() { start = loop().now(); }
  std::string at() const {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.2f", loop().now() - start);
    return buf;
  }

  std::shared_ptr<RecordingSessionGate> gate;
  std::shared_ptr<uikit::ViewController> page;
  std::shared_ptr<uikit::Window> window;
  double start = 0;
};

}  // namespace qf::ui::test
