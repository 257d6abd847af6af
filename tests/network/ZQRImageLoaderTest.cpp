#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "network/ZQRImageLoader.h"
#include "platform/media/ImageCodec.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "tests/support/net/NetworkCoreFixture.h"

namespace qf::network {
namespace {

using testing::NetworkCoreFixture;

// A PNG the codec itself wrote, so the server serves real picture bytes.
std::string pngBytes() {
  auto image = uikit::Image::solid(uikit::Color::rgb(10, 20, 30), {4, 3});
  auto bytes = platform::media::ImageCodec::shared().encodePNG(*image);
  return std::string(bytes.begin(), bytes.end());
}

class ZQRImageLoaderTest : public NetworkCoreFixture {
 protected:
  struct Outcome {
    int calls = 0;
    std::shared_ptr<uikit::Image> image;
  };
  void load(const std::shared_ptr<uikit::ImageView>& view, const std::string& url, Outcome& outcome) {
    view->setImageUrl(url, nullptr, [&outcome](std::shared_ptr<uikit::Image> image) {
      ++outcome.calls;
      outcome.image = std::move(image);
    });
  }
  bool wait(const Outcome& outcome) {
    return qf::testing::pumpUntil([&] { return outcome.calls > 0; });
  }
  void SetUp() override {
    NetworkCoreFixture::SetUp();
    uikit::ImageLoader::setShared(loader);
  }
  void TearDown() override {
    uikit::ImageLoader::setShared(nullptr);
    NetworkCoreFixture::TearDown();
  }
  std::shared_ptr<ZQRImageLoader> loader = std::make_shared<ZQRImageLoader>();
};

TEST_F(ZQRImageLoaderTest, PictureBytesBecomeAnImageOnceAndAreCached) {
  restServer().route("/ad.png", qf::testing::Reply::text(pngBytes(), "image/png"));
  const std::string url = restServer().baseUrl() + "/ad.png";
  auto view = std::make_shared<uikit::ImageView>();
  loader->loadImage(view, url, nullptr, nullptr);
  Outcome shared;
  auto other = std::make_shared<uikit::ImageView>();
  load(other, url, shared);
  ASSERT_TRUE(wait(shared));
  ASSERT_TRUE(shared.image);
  EXPECT_EQ(shared.image->size().width, 4);
  EXPECT_EQ(other->image(), shared.image);
  EXPECT_EQ(restServer().requestCount(), 1u) << "one download for both";
  EXPECT_TRUE(std::filesystem::exists(ZQRImageLoader::cacheFile(url)));
  EXPECT_GT(loader->diskCacheSize(), 0u);

  // A fresh loader (a later start) finds it on disk.
  auto later = std::make_shared<ZQRImageLoader>();
  Outcome cached;
  later->loadImage(std::make_shared<uikit::ImageView>(), url, nullptr,
                   [&](std::shared_ptr<uikit::Image> image) {
                     ++cached.calls;
                     cached.image = image;
                   });
  ASSERT_TRUE(wait(cached));
  EXPECT_TRUE(cached.image);
  EXPECT_EQ(restServer().requestCount(), 1u);
}

TEST_F(ZQRImageLoaderTest, WhatGivesNoImage) {
  struct Case {
    const char* name;
    qf::testing::Reply reply;
  };
  const std::vector<Case> cases = {
      {"not a picture", qf::testing::Reply::text("<html>", "text/html")},
      {"server error", qf::testing::Reply::text(pngBytes(), "image/png", 500)},
      {"empty", qf::testing::Reply::text("", "image/png")},
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = "/p" + std::to_string(++n);
    restServer().route(path, c.reply);
    const std::string url = restServer().baseUrl() + path;
    Outcome outcome;
    auto placeholder = uikit::Image::solid(uikit::Color::black(), {1, 1});
    auto view = std::make_shared<uikit::ImageView>();
    view->setImageUrl(url, placeholder, [&](std::shared_ptr<uikit::Image> image) {
      ++outcome.calls;
      outcome.image = image;
    });
    ASSERT_TRUE(wait(outcome));
    EXPECT_FALSE(outcome.image);
    EXPECT_EQ(view->image(), placeholder);
    EXPECT_FALSE(std::filesystem::exists(ZQRImageLoader::cacheFile(url)));
  }
}

}  // namespace
}  // namespace qf::network
