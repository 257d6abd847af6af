#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "platform/ui/Application.h"
#include "platform/ui/ImageLoader.h"
#include "platform/ui/Screen.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"
#include "platform/ui/driver/ScreenDriver.h"
#include "tests/support/runtime/RuntimeFixture.h"
#include "tests/support/runtime/ScopedTimeZone.h"
#include "tests/support/ui/RecordingImageLoader.h"

namespace qf::home::test {

// A key window with a plain page that the blocks are put on, a recording
// image loader, and the phone in UTC+8.
class HomeBlocksFixture : public qf::testing::RuntimeFixture {
 protected:
  void SetUp() override {
    RuntimeFixture::SetUp();
    zone_ = std::make_unique<qf::testing::ScopedTimeZone>("Asia/Shanghai");
    uikit::Application::reset();
    images = std::make_shared<uikit::RecordingImageLoader>();
    uikit::ImageLoader::setShared(images);
    page = std::make_shared<uikit::ViewController>();
    window = std::make_shared<uikit::Window>(uikit::Screen::bounds());
    window->setRootViewController(page);
    window->makeKeyAndVisible();
  }
  void TearDown() override {
    uikit::ImageLoader::setShared(nullptr);
    page.reset();
    window.reset();
    uikit::Application::reset();
    zone_.reset();
    RuntimeFixture::TearDown();
  }
  void show(const std::shared_ptr<uikit::View>& view) {
    page->view()->addSubview(view);
    uikit::driver::ScreenDriver::dump();
  }

  std::shared_ptr<uikit::RecordingImageLoader> images;
  std::shared_ptr<uikit::ViewController> page;
  std::shared_ptr<uikit::Window> window;

 private:
  std::unique_ptr<qf::testing::ScopedTimeZone> zone_;
};

}  // namespace qf::home::test
