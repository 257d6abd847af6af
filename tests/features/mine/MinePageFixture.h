#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/ui/ImageLoader.h"
#include "platform/ui/driver/ScreenDriver.h"
#include "tests/support/MineStackFixture.h"
#include "tests/support/ui/RecordingImageLoader.h"

namespace qf::mine::test {

using nlohmann::json;
using uikit::driver::ScreenDriver;

// An image loader whose disk operations report only when the test says so.
class HeldDiskLoader : public uikit::RecordingImageLoader {
 public:
  void clearDisk(std::function<void()> done) override { clears.push_back(std::move(done)); }
  void removeExpiredDisk(std::function<void()> done) override { removals.push_back(std::move(done)); }
  std::vector<std::function<void()>> clears;
  std::vector<std::function<void()>> removals;
};

// The Mine tab's stack (see MineStackFixture) with a test image loader.
class MinePageFixture : public qf::testing::MineStackFixture {
 protected:
  void beforeTabs() override {
    loader = std::make_shared<HeldDiskLoader>();
    uikit::ImageLoader::setShared(loader);
  }
  void TearDown() override {
    MineStackFixture::TearDown();
    uikit::ImageLoader::setShared(nullptr);
  }

  // Taps and lets the transitions and slides that follow end.
  void tapText(const std::string& text) {
    ASSERT_TRUE(ScreenDriver::tap(text)) << text;
    settle();
    advance(0.5);
    settle();
  }

  std::shared_ptr<HeldDiskLoader> loader;
};

}  // namespace qf::mine::test
