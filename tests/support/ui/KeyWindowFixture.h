#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "platform/ui/Application.h"
#include "platform/ui/ImageLoader.h"
#include "platform/ui/Screen.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"
#include "tests/support/runtime/RuntimeFixture.h"
#include "tests/support/ui/RecordingImageLoader.h"

namespace qf::testing {

// A key window whose root is a plain page that views under test are put
// on, and a recording image loader in place of the shared one.
class KeyWindowFixture : public RuntimeFixture {
 protected:
  void SetUp() override {
    RuntimeFixture::SetUp();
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
    RuntimeFixture::TearDown();
  }

  std::shared_ptr<uikit::RecordingImageLoader> images;
  std::shared_ptr<uikit::ViewController> page;
  std::shared_ptr<uikit::Window> window;
};

}  // namespace qf::testing
