#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/net/CookieJar.h"
#include "platform/runtime/Bundle.h"
#include "platform/runtime/Sandbox.h"
#include "tests/support/runtime/RuntimeFixture.h"
#include "web/ZQRWebViewUtils.h"

namespace qf::web {
namespace {

namespace fs = std::filesystem;

// Web data laid out in a fresh sandbox as web views leave it.
class WebDataOnDiskTest : public qf::testing::RuntimeFixture {
 protected:
  void SetUp() override {
    RuntimeFixture::SetUp();
    library = platform::Sandbox::shared().library();
    caches = platform::Sandbox::shared().caches();
    appCaches = library / "Caches" / platform::Bundle::main().bundleIdentifier();
    ASSERT_FALSE(platform::Bundle::main().bundleIdentifier().empty());
  }

  static void write(const fs::path& path, size_t bytes) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << std::string(bytes, 'x');
  }

  fs::path library;
  fs::path caches;
  fs::path appCaches;
};

TEST_F(WebDataOnDiskTest, SizeCountsTheWebFoldersAndLocalStorageFilesOnly) {
  EXPECT_EQ(ZQRWebViewUtils::getWebViewCacheSize(), 0u) << "nothing on disk";
  struct Case {
    fs::path path;
    size_t bytes;
    bool counts;
  };
  const Case cases[] = {
      {library / "WebKit" / "WebsiteData" / "IndexedDB" / "db", 10, true},
      {library / "Cookies" / "Cookies.binarycookies", 7, true},
      {appCaches / "WebKit" / "NetworkCache" / "r1", 3, true},
      {appCaches / "fsCachedData" / "A1B2", 11, true},
      {caches / "https_w.example_0.localstorage", 13, true},
      {caches / "https_w.example_0.localstorage-shm", 17, true},
      {caches / "localstorage.db", 100, false},
      {caches / "folder.localstorage" / "inside", 1000, false},
      {caches / "nested" / "deeper.localstorage", 19, false},
      {caches / "ImageCache" / "img", 29, false},
      {library / "Preferences" / "app.plist", 31, false},
  };
  uint64_t expected = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path.lexically_relative(sandboxRoot()).string());
    write(c.path, c.bytes);
    if (c.counts) expected += c.bytes;
    EXPECT_EQ(ZQRWebViewUtils::getWebViewCacheSize(), expected);
  }
}

TEST_F(WebDataOnDiskTest, ClearingRemovesWebDataAndEveryCookieAndNothingElse) {
  const fs::path removed[] = {
      library / "WebKit" / "WebsiteData" / "LocalStorage" / "file",
      library / "Cookies" / "Cookies.binarycookies",
      appCaches / "WebKit" / "NetworkCache" / "r1",
      appCaches / "fsCachedData" / "A1B2",
      caches / "a.localstorage",
      caches / "b.localstorage-shm",
      caches / "c.localstorage" / "inside",
  };
  const fs::path kept[] = {
      caches / "localstorage.db",
      caches / "ImageCache" / "img",
      caches / "nested" / "deeper.localstorage",
      library / "Preferences" / "app.plist",
      platform::Sandbox::shared().documents() / "chat.db",
  };
  for (const auto& path : removed) write(path, 4);
  for (const auto& path : kept) write(path, 4);
  auto jar = platform::CookieJar::shared();
  jar->setCookieFromHeader("https://sso.example/user/setUserStatus", "SSO_SESSION=s1; Secure; HttpOnly");
  jar->setCookieFromHeader("https://w.example/", "visited=1");
  jar->setCookieFromHeader("https://api.example/", "route=a; Path=/api");
  ASSERT_EQ(jar->allCookies().size(), 3u);
  ASSERT_GT(ZQRWebViewUtils::getWebViewCacheSize(), 0u);

  ZQRWebViewUtils::clearWebViewCache();

  EXPECT_EQ(ZQRWebViewUtils::getWebViewCacheSize(), 0u);
  EXPECT_TRUE(jar->allCookies().empty());
  for (const fs::path& folder :
       {library / "WebKit", library / "Cookies", appCaches / "WebKit", appCaches / "fsCachedData"}) {
    EXPECT_FALSE(fs::exists(folder)) << folder;
  }
  for (const auto& path : removed) EXPECT_FALSE(fs::exists(path)) << path;
  EXPECT_FALSE(fs::exists(caches / "c.localstorage"));
  for (const auto& path : kept) EXPECT_EQ(fs::file_size(path), 4u) << path;
  // Nothing left to clear is no failure.
  ZQRWebViewUtils::clearWebViewCache();
  EXPECT_EQ(ZQRWebViewUtils::getWebViewCacheSize(), 0u);
}

}  // namespace
}  // namespace qf::web
