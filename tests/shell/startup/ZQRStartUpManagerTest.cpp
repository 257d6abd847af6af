#include <gtest/gtest.h>

#include <zlib.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "network/Functions.h"
#include "network/ZQR3Des.h"
#include "network/ZQRCacheDataManager.h"
#include "platform/runtime/Device.h"
#include "platform/runtime/Sandbox.h"
#include "platform/runtime/UserDefaults.h"
#include "platform/settings/AppSettings.h"
#include "platform/ui/Image.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TouchInjector.h"
#include "platform/ui/Window.h"
#include "platform/ui/driver/ScreenDriver.h"
#include "shell/services/ZQRHotfixPatchManager.h"
#include "shell/startup/ZQRStartUpManager.h"
#include "tests/support/net/NetworkCoreFixture.h"
#include "tests/support/net/ServedPictures.h"
#include "tests/support/ui/RecordingImageLoader.h"

namespace qf::shell {
namespace {

using home::ZQRBannerItemModel;
using network::testing::NetworkCoreFixture;
using nlohmann::json;
using qf::testing::Reply;

// A script patch as the server delivers it and the store keeps it:
// zlib-compressed, then enciphered with the deployment's patch key.
ZQRHotfixPatchManager::Bytes storedPatch(const std::string& text) {
  ZQRHotfixPatchManager::Bytes packed(compressBound(text.size()));
  uLongf size = packed.size();
  EXPECT_EQ(compress(packed.data(), &size, reinterpret_cast<const Bytef*>(text.data()), text.size()), Z_OK);
  packed.resize(size);
  const auto& parts = platform::AppSettings::shared().secrets.scriptPatchKeyParts;
  auto bytesOf = [](const std::string& s) { return ZQRHotfixPatchManager::Bytes(s.begin(), s.end()); };
  auto enciphered = network::ZQR3Des::encryptWithDataKey(packed, bytesOf(parts[0]), bytesOf(parts[1]), bytesOf(parts[2]));
  EXPECT_TRUE(enciphered);
  return enciphered.value_or(ZQRHotfixPatchManager::Bytes());
}

// What the delegate heard, in order.
struct Ends : ZQRStartUpManagerDelegate {
  std::vector<std::shared_ptr<ZQRBannerItemModel>> chosen;
  void startUpEndWithUserChoose(const std::shared_ptr<ZQRBannerItemModel>& ad) override { chosen.push_back(ad); }
};

class ZQRStartUpManagerTest : public NetworkCoreFixture {
 protected:
  void SetUp() override {
    NetworkCoreFixture::SetUp();
    loader = std::make_shared<uikit::RecordingImageLoader>();
    uikit::ImageLoader::setShared(loader);
    window = std::make_shared<uikit::Window>();
    window->makeKeyAndVisible();
    ends = std::make_shared<Ends>();
    restServer().setDefault([this](const qf::testing::RecordedRequest&) { return startPageReply; });
  }
  void TearDown() override {
    manager.reset();
    window.reset();
    uikit::ImageLoader::setShared(nullptr);
    platform::Device::resetCurrent();
    NetworkCoreFixture::TearDown();
  }

  std::shared_ptr<ZQRStartUpManager> start(unsigned mode) {
    manager = ZQRStartUpManager::make();
    manager->delegate = ends;
    manager->startUp(mode);
    runUntilIdle();
    return manager;
  }
  static platform::UserDefaults& defaults() { return platform::UserDefaults::standard(); }
  static void markGuideShown() { defaults().setString(ZQRStartUpManager::guideKey(), "1"); }
  static void cacheAd(const std::string& pic = "https://ads/cached.png") {
    ZQRStartUpManager::saveADInfo(ZQRBannerItemModel::modelWithPic(pic, "native://x", "", "ad", "", ""));
  }
  bool shows(const std::shared_ptr<uikit::View>& view) const { return view && view->window() == window; }
  size_t startPageRequests() {
    size_t n = 0;
    for (const auto& r : restServer().requests()) n += r.path.rfind("/api/app/startPage/", 0) == 0;
    return n;
  }
  // Files the first start of a version must empty.
  void fillCaches() {
    network::ZQRCacheDataManager::saveData({{"assets", 1}}, network::ZQRCacheDataManager::kHomeModel);
    ASSERT_TRUE(network::ZQRCacheDataManager::loadData(network::ZQRCacheDataManager::kHomeModel))
        << "the response cache reads its own file back";
    ZQRHotfixPatchManager::saveJSData(storedPatch("patch();"), "patch");
    ASSERT_EQ(ZQRHotfixPatchManager::loadJSData("patch"), "patch();") << "the store reads its own patch back";
  }
  bool cachesEmpty() const {
    auto dir = platform::Sandbox::shared().caches() / "DataCache";
    bool responseEmpty = !std::filesystem::exists(dir) || std::filesystem::is_empty(dir);
    return responseEmpty && !ZQRHotfixPatchManager::loadJSData("patch");
  }

  Reply startPageReply = Reply::json({{"result", 1}, {"data", nullptr}});
  std::shared_ptr<uikit::RecordingImageLoader> loader;
  std::shared_ptr<uikit::Window> window;
  std::shared_ptr<Ends> ends;
  std::shared_ptr<ZQRStartUpManager> manager;
};

TEST_F(ZQRStartUpManagerTest, WhatEachStartShows) {
  enum Shown { Guide, LaunchThenEnd, Ad, LaunchHeld };
  struct Case {
    const char* name;
    unsigned mode;
    bool firstOfVersion;
    bool cachedAd;
    Shown shown;
    bool cachesEmptied;
    bool requestsStartPage;
  };
  const std::vector<Case> cases = {
      {"first start", 0, true, false, Guide, true, false},
      {"first start with an old ad", 0, true, true, Guide, true, false},
      {"later start, no ad", 0, false, false, LaunchThenEnd, false, true},
      {"later start, cached ad", 0, false, true, Ad, false, true},
      {"guide replay", 1, false, true, Guide, false, false},
      {"guide replay before the first start", 1, true, false, Guide, false, false},
      {"from a notification", 2, false, true, LaunchHeld, false, false},
      {"from a notification, first start", 2, true, false, Guide, true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    restart();
    defaults().removeObjectForKey(ZQRStartUpManager::guideKey());
    ZQRStartUpManager::saveADInfo(nullptr);
    window = std::make_shared<uikit::Window>();
    window->makeKeyAndVisible();
    ends->chosen.clear();
    if (!c.firstOfVersion) markGuideShown();
    if (c.cachedAd) cacheAd();
    ASSERT_NO_FATAL_FAILURE(fillCaches());
    size_t requestsBefore = startPageRequests();
    start(c.mode);
    ASSERT_TRUE(qf::testing::pumpUntil([&] { return !c.requestsStartPage || startPageRequests() > requestsBefore; }));
    runUntilIdle();

    EXPECT_EQ(shows(manager->guideView()), c.shown == Guide);
    EXPECT_EQ(shows(manager->adView()), c.shown == Ad);
    EXPECT_EQ(shows(manager->launchView()), c.shown == LaunchThenEnd || c.shown == LaunchHeld);
    EXPECT_EQ(ends->chosen.size(), c.shown == LaunchThenEnd ? 1u : 0u);
    const bool flagWanted = c.mode != 1 ? true : !c.firstOfVersion;
    EXPECT_EQ(defaults().stringForKey(ZQRStartUpManager::guideKey()).has_value(), flagWanted);
    EXPECT_EQ(cachesEmpty(), c.cachesEmptied);
    EXPECT_EQ(startPageRequests() - requestsBefore, c.requestsStartPage ? 1u : 0u);
    if (c.shown == LaunchHeld) {
      advance(0.99);
      EXPECT_TRUE(ends->chosen.empty());
      advance(0.02);
      ASSERT_EQ(ends->chosen.size(), 1u);
      EXPECT_EQ(ends->chosen[0], nullptr);
      EXPECT_TRUE(ZQRStartUpManager::loadADInfo()) << "the cached ad stays";
    }
    manager->clean();
  }
}

TEST_F(ZQRStartUpManagerTest, AdCountsDownAndEndsOnceByTimeoutSkipOrTap) {
  enum End { Timeout, SkipAtTwo, TapPicture };
  for (End end : {Timeout, SkipAtTwo, TapPicture}) {
    SCOPED_TRACE(end);
    ends->chosen.clear();
    markGuideShown();
    cacheAd();
    start(0);
    auto ad = manager->adView();
    ASSERT_TRUE(shows(ad));
    ASSERT_FALSE(loader->requests().empty());
    EXPECT_EQ(loader->requests().back().url, "https://ads/cached.png");
    EXPECT_EQ(ad->skipCount()->text(), "3");
    advance(1);
    EXPECT_EQ(ad->skipCount()->text(), "2");
    if (end == Timeout) {
      advance(1);
      EXPECT_EQ(ad->skipCount()->text(), "1");
      EXPECT_TRUE(ends->chosen.empty());
      advance(1);
      ASSERT_EQ(ends->chosen.size(), 1u);
      EXPECT_EQ(ends->chosen[0], nullptr);
    } else if (end == SkipAtTwo) {
      ASSERT_TRUE(uikit::TouchInjector::tap(ad->skipView()));
      ASSERT_EQ(ends->chosen.size(), 1u);
      EXPECT_EQ(ends->chosen[0], nullptr);
    } else {
      ASSERT_TRUE(uikit::TouchInjector::tap(ad->imageView(), uikit::Point{100, 300}));
      ASSERT_EQ(ends->chosen.size(), 1u);
      ASSERT_TRUE(ends->chosen[0]);
      EXPECT_EQ(ends->chosen[0]->nativeUrl, "native://x");
    }
    advance(10);
    EXPECT_EQ(ends->chosen.size(), 1u) << "the count-down stopped";
    manager->clean();
  }
}

TEST_F(ZQRStartUpManagerTest, CleanUpFadesTheLastViewOverOneSecondThenRemovesEverything) {
  markGuideShown();
  start(0);
  ASSERT_EQ(ends->chosen.size(), 1u);
  auto launch = manager->launchView();
  ASSERT_TRUE(shows(launch));
  EXPECT_TRUE(launch->backgroundView()->image()) << "the bundle's launch image for 375 x 667";
  std::weak_ptr<ZQRStartUpManager> weak = manager;
  manager->cleanUpWithAnimated(true);
  manager.reset();
  EXPECT_EQ(launch->alpha, 0);
  advance(0.99);
  EXPECT_TRUE(shows(launch)) << "still fading";
  advance(0.02);
  EXPECT_FALSE(shows(launch));
  EXPECT_TRUE(weak.expired());
}

TEST_F(ZQRStartUpManagerTest, StartPageRepliesRefreshTheCachedAd) {
  struct Case {
    const char* name;
    Reply reply;
    std::optional<std::shared_ptr<uikit::Image>> download;  // none: nothing to download
    std::string cachedPic;                                   // "" for none
  };
  auto picture = uikit::Image::solid(uikit::Color::black(), {10, 10});
  const json newAd = {{"pic", "https://ads/new.png"}, {"httpUrl", "https://ads/page"}, {"title", "N"}};
  const std::vector<Case> cases = {
      {"no data", Reply::json({{"result", 1}}), std::nullopt, ""},
      {"no picture", Reply::json({{"result", 1}, {"data", {{"title", "t"}}}}), std::nullopt, ""},
      {"server error", Reply::text("busy", "text/plain", 500), std::nullopt, "https://ads/cached.png"},
      {"not an envelope", Reply::text("[1]", "application/json"), std::nullopt, "https://ads/cached.png"},
      {"data of the wrong type", Reply::json({{"result", 1}, {"data", "x"}}), std::nullopt, "https://ads/cached.png"},
      {"picture downloads", Reply::json({{"result", 1}, {"data", newAd}}), picture, "https://ads/new.png"},
      {"picture fails", Reply::json({{"result", 1}, {"data", newAd}}), nullptr, "https://ads/cached.png"},
      // The kept picture was read when it came; it is not asked for again.
      {"the kept picture again", Reply::json({{"result", 1}, {"data", {{"pic", "https://ads/cached.png"},
                                                                        {"title", "T"}}}}),
       std::nullopt, "https://ads/cached.png"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    markGuideShown();
    cacheAd();
    startPageReply = c.reply;
    size_t before = startPageRequests();
    manager = ZQRStartUpManager::make();
    manager->checkAndStartRetrieveNetworkADData();
    ASSERT_TRUE(qf::testing::pumpUntil([&] { return startPageRequests() > before; }));
    ASSERT_TRUE(qf::testing::pumpUntil([&] {
      runUntilIdle();
      if (c.download) return loader->pendingCount() > 0;
      auto ad = ZQRStartUpManager::loadADInfo();
      if (c.cachedPic.empty()) return ad == nullptr;
      return transport_->inFlight() == 0;
    }));
    runUntilIdle();
    if (c.download) {
      EXPECT_EQ(loader->deliver("https://ads/new.png", *c.download), 1u);
      runUntilIdle();
    }
    auto cached = ZQRStartUpManager::loadADInfo();
    EXPECT_EQ(cached ? cached->pic : "", c.cachedPic);
    if (!c.download) {
      EXPECT_EQ(loader->pendingCount(), 0u) << "no picture asked for";
    }
    if (c.cachedPic == "https://ads/new.png") {
      EXPECT_EQ(cached->httpUrl, "https://ads/page");
      EXPECT_EQ(defaults().stringForKey("startup_adnativeurl"), "");
    }
    if (c.cachedPic.empty()) {
      for (const char* key : {"startup_adpic", "startup_adnativeurl", "startup_adhttpurl", "startup_adtitle",
                              "startup_adsubtitle", "startup_adrequire"}) {
        EXPECT_FALSE(defaults().stringForKey(key)) << key;
      }
    }
  }
}

TEST_F(ZQRStartUpManagerTest, AKeptAdWhosePictureNoLongerDecodesIsForgotten) {
  // The start page's reply changes nothing here.
  startPageReply = Reply::text("busy", "text/plain", 500);
  markGuideShown();
  cacheAd();
  start(0);
  ASSERT_TRUE(shows(manager->adView()));
  // The picture in the cache is past the decoder's bounds (or damaged): the
  // loader answers without an image.
  EXPECT_GE(loader->deliver("https://ads/cached.png", nullptr), 1u);
  runUntilIdle();
  EXPECT_FALSE(ZQRStartUpManager::loadADInfo()) << "the next start neither shows nor decodes it";
  manager->clean();

  cacheAd();
  start(0);
  EXPECT_GE(loader->deliver("https://ads/cached.png", uikit::Image::solid(uikit::Color::black(), {10, 10})), 1u);
  runUntilIdle();
  ASSERT_TRUE(ZQRStartUpManager::loadADInfo()) << "a picture that shows keeps its ad";
  manager->clean();
}

// Starts as new processes with the app's own image loader: the ad's picture
// comes from the test's server, which counts how often it is asked for.
class ZQRStartUpManagerPictureTest : public ZQRStartUpManagerTest {
 protected:
  // One start, run until the start page's reply and every picture it asked
  // for are answered.
  void startAsANewProcess() {
    restart();
    qf::testing::RealImageLoader real;
    // Far above every picture here but the one that is about the limit.
    real.loader->maxDownloadBytes = 4096;
    const size_t before = startPageRequests();
    start(0);
    ASSERT_TRUE(qf::testing::pumpUntil([&] {
      runUntilIdle();
      return startPageRequests() > before && transport_->inFlight() == 0;
    }));
    runUntilIdle();
    manager->clean();
    manager.reset();
  }
  size_t fetches(const std::string& path) {
    size_t n = 0;
    for (const auto& r : restServer().requests()) n += r.path == path;
    return n;
  }
  std::string serve(const std::string& path, Reply picture) {
    restServer().route(path, std::move(picture));
    const std::string pic = restServer().baseUrl() + path;
    startPageReply = Reply::json({{"result", 1}, {"data", {{"pic", pic}, {"title", "T"}}}});
    return pic;
  }
};

TEST_F(ZQRStartUpManagerPictureTest, ARefusedPictureIsFetchedOnceOverTwoStartsAFailedOneAgain) {
  struct Case {
    const char* name;
    Reply picture;
    size_t fetches;  // over two starts
    bool kept;
  };
  const std::vector<Case> cases = {
      {"not a picture", Reply::text("<html>busy</html>", "image/png"), 1, false},
      {"past the decoder's bounds", Reply::text(qf::testing::lyingPng(12000, 12000), "image/png"), 1, false},
      {"past the download limit", Reply::text(std::string(8192, 'x'), "image/png"), 1, false},
      {"a server error", Reply::text("busy", "text/plain", 503), 2, false},
      {"a picture", qf::testing::pictureReply(20, 20), 1, true},
  };
  markGuideShown();
  for (size_t i = 0; i < cases.size(); ++i) {
    const auto& c = cases[i];
    SCOPED_TRACE(c.name);
    const std::string path = "/ads/" + std::to_string(i) + ".png";
    const std::string pic = serve(path, c.picture);
    ZQRStartUpManager::saveADInfo(nullptr);
    for (int run = 0; run < 2; ++run) startAsANewProcess();
    EXPECT_EQ(fetches(path), c.fetches);
    auto kept = ZQRStartUpManager::loadADInfo();
    EXPECT_EQ(kept ? kept->pic : "", c.kept ? pic : "");
  }
}

TEST_F(ZQRStartUpManagerPictureTest, ANewAddressIsTriedAfterARefusedOne) {
  markGuideShown();
  serve("/ads/old.png", Reply::text(qf::testing::lyingPng(12000, 12000), "image/png"));
  startAsANewProcess();
  startAsANewProcess();
  EXPECT_EQ(fetches("/ads/old.png"), 1u);
  const std::string pic = serve("/ads/new.png", qf::testing::pictureReply(20, 20));
  startAsANewProcess();
  EXPECT_EQ(fetches("/ads/new.png"), 1u);
  auto kept = ZQRStartUpManager::loadADInfo();
  EXPECT_EQ(kept ? kept->pic : "", pic);
}

TEST_F(ZQRStartUpManagerPictureTest, AKeptAdWhosePictureIsRefusedIsForgottenAndNotFetchedAgain) {
  // The kept picture is gone from the cache and comes back refused: the ad
  // goes, and the next start does not fetch it again though the server
  // still names it.
  markGuideShown();
  const std::string pic = serve("/ads/kept.png", Reply::text("<html>busy</html>", "image/png"));
  cacheAd(pic);
  startAsANewProcess();
  EXPECT_FALSE(ZQRStartUpManager::loadADInfo());
  const size_t once = fetches("/ads/kept.png");
  EXPECT_EQ(once, 1u);
  startAsANewProcess();
  EXPECT_EQ(fetches("/ads/kept.png"), once);
}

TEST_F(ZQRStartUpManagerTest, GuideGeometryPagesAndButton) {
  struct Case {
    platform::Device::ScreenSize size;
    std::string suffix;
    uikit::Rect button;
  };
  const std::vector<Case> cases = {
      {platform::Device::ScreenSize::Small320x568, "-320x568",
       {(320 - 320 * 140.0 / 375) / 2, 568 - 320 * 130.0 / 375 - 8, 320 * 140.0 / 375, 320 * 140.0 / 375 * 11 / 35}},
      {platform::Device::ScreenSize::Medium375x667, "-375x667", {117.5, 529, 140, 44}},
      {platform::Device::ScreenSize::Large414x736, "-414x736",
       {(414 - 414 * 140.0 / 375) / 2, 736 - 414 * 130.0 / 375 - 8, 414 * 140.0 / 375, 414 * 140.0 / 375 * 11 / 35}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.suffix);
    platform::Device::current().selectScreen(c.size);
    ends->chosen.clear();
    EXPECT_EQ(ZQRStartUpGuideView::makeArrayImagesSuffix(), c.suffix);
    start(1);
    auto guide = manager->guideView();
    ASSERT_TRUE(guide);
    const double w = uikit::Screen::width();
    EXPECT_EQ(guide->scrollView()->contentSize().width, w * 4);
    auto button = guide->welcomeButton();
    ASSERT_TRUE(button);
    EXPECT_EQ(button->accessibilityIdentifier, "welcome_button");
    const auto frame = button->frame();
    EXPECT_NEAR(frame.origin.x, c.button.origin.x, 1e-9);
    EXPECT_NEAR(frame.origin.y, c.button.origin.y, 1e-9);
    EXPECT_NEAR(frame.size.width, c.button.size.width, 1e-9);
    EXPECT_NEAR(frame.size.height, c.button.size.height, 1e-9);
    EXPECT_EQ(button->superview()->frame().origin.x, 3 * w) << "on the last page";
    // Each screen has the guide's pages drawn at its own size.
    auto lastPage = std::dynamic_pointer_cast<uikit::ImageView>(button->superview());
    ASSERT_TRUE(lastPage && lastPage->image());
    EXPECT_EQ(lastPage->image()->name(), "Default04" + c.suffix);
    EXPECT_EQ(lastPage->image()->size(), (uikit::Size{w, uikit::Screen::height()}));

    guide->scrollView()->setContentOffset({w * 2.6, 0});
    EXPECT_EQ(guide->pageControl()->currentPage, 3);
    guide->scrollView()->setContentOffset({w * 3, 0});
    EXPECT_TRUE(uikit::TouchInjector::tap(button));
    EXPECT_EQ(ends->chosen.size(), 1u);
    manager->clean();
  }
}

}  // namespace
}  // namespace qf::shell
