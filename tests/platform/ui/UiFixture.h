#pragma once

#include <memory>

#include "platform/ui/Application.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageLoader.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/Responder.h"
#include "platform/ui/ViewAnimation.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"
#include "tests/support/runtime/RuntimeFixture.h"

namespace qf::uikit::test {

// A fresh runtime (virtual main loop) and a fresh toolkit state per test.
class UiFixture : public qf::testing::RuntimeFixture {
 protected:
  void SetUp() override {
    RuntimeFixture::SetUp();
    resetToolkit();
  }
  void TearDown() override {
    resetToolkit();
    RuntimeFixture::TearDown();
  }

  // The images a test registers stand for the app's own bundle, which a
  // new process start keeps; everything else goes as in a restart.
  static void resetToolkit() {
    Application::resetForNewProcess();
    Image::clearRegistered();
  }

  // A visible key window of the screen's size with the page as its root.
  std::shared_ptr<Window> showWindow(std::shared_ptr<ViewController> root) {
    auto w = std::make_shared<Window>();
    w->setRootViewController(std::move(root));
    w->makeKeyAndVisible();
    w->layoutIfNeeded();
    return w;
  }
};

}  // namespace qf::uikit::test
