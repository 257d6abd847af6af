/*
 * Lays web data out in a sandbox to check how ZQRWebViewUtils measures and clears it, then checks
 * the user agent it registers. Clearing goes one of two ways by the data store switch: without the
 * store the folders are deleted directly, and with it the store is asked and finishes its part on
 * a later turn of the loop. The tests read the reported size, what is left on disk, the cookie jar
 * and the store's record of removals. The user agent tests play another registration of the same
 * defaults key before and after the app's own, because the order of the two decides what each of
 * them finds.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "network/Functions.h"
#include "platform/net/CookieJar.h"
#include "platform/runtime/Bundle.h"
#include "platform/runtime/Sandbox.h"
#include "platform/runtime/UserDefaults.h"
#include "platform/web/URLCache.h"
#include "platform/web/WKWebsiteDataStore.h"
#include "tests/platform/web/WebStandInFixture.h"
#include "tests/support/runtime/RuntimeFixture.h"
#include "web/ZQRWebView.h"
#include "web/ZQRWebViewUtils.h"

namespace qf::web {
namespace {

namespace fs = std::filesystem;
using qf::testing::Reply;

// Web data laid out in a fresh sandbox as web views leave it.
class WebDataOnDiskTest : public qf::testing::RuntimeFixture {
 protected:
  void SetUp() override {
    RuntimeFixture::SetUp();
    library = platform::Sandbox::shared().library();
    caches = platform::Sandbox::shared().caches();
    appCaches = library / "Caches" / platform::Bundle::main().bundleIdentifier();
    // With an empty identifier appCaches would be the general caches folder itself, and the tests
    // would mix the app's own web folders with everything else there.
    ASSERT_FALSE(platform::Bundle::main().bundleIdentifier().empty());
  }

  // Makes a file of exactly that many bytes, along with the folders above it. Binary mode keeps
  // the size exact, since the tests add these sizes up.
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
  // In the caches folder only files directly inside it with ".localstorage" in their name count.
  // "localstorage.db" lacks the dot in front, "folder.localstorage" is a folder, and
  // "deeper.localstorage" lies one level too deep.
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
  // The size is read after every write, so a wrong total names the path that caused it. It grows
  // 10, 17, 20, 31, 44, 61 over the rows that count and stays at 61 for the rest.
  uint64_t expected = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path.lexically_relative(sandboxRoot()).string());
    write(c.path, c.bytes);
    if (c.counts) expected += c.bytes;
    EXPECT_EQ(ZQRWebViewUtils::getWebViewCacheSize(), expected);
  }
}

TEST_F(WebDataOnDiskTest, ClearingRemovesWebDataAndEveryCookieAndNothingElse) {
  // The last entry lies in a folder with a local storage name. Such a folder is not counted in the
  // size, yet clearing removes it with all it holds.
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
  // The three cookies differ in host, path and attributes, so a clearing that worked by host, or
  // passed over Secure or HttpOnly cookies, would leave one behind.
  auto jar = platform::CookieJar::shared();
  jar->setCookieFromHeader("https://sso.example/user/setUserStatus", "SSO_SESSION=s1; Secure; HttpOnly");
  jar->setCookieFromHeader("https://w.example/", "visited=1");
  jar->setCookieFromHeader("https://api.example/", "route=a; Path=/api");
  ASSERT_EQ(jar->allCookies().size(), 3u);
  // Makes sure there is something to measure; otherwise the zero after clearing would prove
  // nothing.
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
  // Each file was written with four bytes, so the size shows that it is still there and was not
  // emptied.
  for (const auto& path : kept) EXPECT_EQ(fs::file_size(path), 4u) << path;
  // Nothing left to clear is no failure.
  ZQRWebViewUtils::clearWebViewCache();
  EXPECT_EQ(ZQRWebViewUtils::getWebViewCacheSize(), 0u);
}

TEST_F(WebDataOnDiskTest, WithTheDataStoreClearingAsksItAndLeavesTheFoldersToIt) {
  uikit::WKWebsiteDataStore::setAvailable(true);
  const fs::path storeFolder = library / "WebKit" / "WebsiteData" / "file";
  write(storeFolder, 4);
  write(caches / "a.localstorage", 4);
  write(caches / "localstorage.db", 4);
  auto jar = platform::CookieJar::shared();
  jar->setCookieFromHeader("https://sso.example/user/setUserStatus", "SSO_SESSION=s1; Secure; HttpOnly");
  const auto store = uikit::WKWebsiteDataStore::defaultDataStore();
  // The default store and the URL cache are shared and keep counting, so the checks compare with
  // the numbers from before the call.
  const size_t removals = store->removals().size();
  const size_t cacheClears = uikit::URLCache::shared().removeAllCount();

  ZQRWebViewUtils::clearWebViewCache();

  ASSERT_EQ(store->removals().size(), removals + 1);
  EXPECT_EQ(store->removals().back().types, uikit::WKWebsiteDataStore::allWebsiteDataTypes());
  // Zero seconds since the epoch means data of any age; together with all the data types it asks
  // the store to remove everything.
  EXPECT_EQ(store->removals().back().modifiedSinceEpochSeconds, 0);
  EXPECT_TRUE(fs::exists(storeFolder)) << "the store removes its own data";
  EXPECT_EQ(uikit::URLCache::shared().removeAllCount(), cacheClears + 1);
  EXPECT_TRUE(jar->allCookies().empty());
  // Local storage files in the caches folder are deleted directly even with the store present, and
  // before the loop turns; only the web folders are left to the store.
  EXPECT_FALSE(fs::exists(caches / "a.localstorage"));
  EXPECT_TRUE(fs::exists(caches / "localstorage.db"));
  // A cookie set meanwhile goes with the store's removal.
  jar->setCookieFromHeader("https://w.example/", "late=1");
  runUntilIdle();
  EXPECT_TRUE(jar->allCookies().empty());

  // The same data without the store: the folder it had left standing is now deleted by the call
  // itself. The shared URL cache is cleared either way, which makes two more clears in all.
  uikit::WKWebsiteDataStore::setAvailable(false);
  ZQRWebViewUtils::clearWebViewCache();
  EXPECT_EQ(store->removals().size(), removals + 1) << "without the store nothing is asked of it";
  EXPECT_FALSE(fs::exists(library / "WebKit"));
  EXPECT_EQ(uikit::URLCache::shared().removeAllCount(), cacheClears + 2);
}

// What stands in a folder of a person's: each entry below it with its mode,
// and a file's bytes or a link's target.
std::map<std::string, std::string> treeOf(const fs::path& folder) {
  std::map<std::string, std::string> tree;
  auto describe = [](const fs::path& path) {
    struct stat st {};
    // lstat describes the link and not what it points to, so a link put in place of a file would
    // change the entry.
    if (::lstat(path.c_str(), &st) != 0) return std::string("gone");
    std::ostringstream text;
    // Permission bits in octal, with the set-id and sticky bits, then the content: a file of five
    // bytes with mode 0440 reads "440 xxxxx". A folder gives its mode alone.
    text << std::oct << (st.st_mode & 07777) << " ";
    if (S_ISLNK(st.st_mode)) return text.str() + "-> " + fs::read_symlink(path).string();
    if (S_ISREG(st.st_mode)) {
      std::ifstream in(path, std::ios::binary);
      text << in.rdbuf();
    }
    return text.str();
  };
  // The iterator yields only what lies below the folder, so the folder itself is added by hand and
  // a change of its own mode shows too.
  tree["."] = describe(folder);
  std::error_code ec;
  // With an error code the walk ends at a folder it cannot read instead of throwing, and by
  // default it does not descend into links to folders.
  for (fs::recursive_directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    tree[fs::relative(it->path(), folder).string()] = describe(it->path());
  }
  return tree;
}

// Clearing removes the web engine's stores by name from their folders,
// opened without following a link: a link at a store's name, or inside one,
// goes as a link; a folder on the way that is a link is no folder of the
// engine's and stays. A person's folder behind any of them keeps its files
// and modes.
TEST_F(WebDataOnDiskTest, ClearingNeverFollowsALink) {
  const std::string bundle = platform::Bundle::main().bundleIdentifier();
  const std::string appCachesName = "Library/Caches/" + bundle;
  // The engine's own names, below the sandbox's root.
  const std::vector<std::string> stores = {"Library/WebKit",
                                           "Library/Cookies",
                                           appCachesName + "/WebKit",
                                           appCachesName + "/fsCachedData",
                                           "Library/Caches/a.localstorage",
                                           "Library/Caches/b.localstorage-shm"};
  struct Case {
    const char* name;
    // Links in the sandbox to the person's folder ("") or a file in it,
    // made once the engine's data are on disk.
    std::vector<std::pair<std::string, std::string>> links;
    // A link on the way to some stores, which stays, as they do.
    std::string folderLink = {};
  };
  // In the first three rows the links stand at a store's name or inside a store, and every store
  // has to go. In the last three a folder above some stores is itself a link; that link stays, and
  // what lies behind it is left alone.
  const std::vector<Case> cases = {
      {"stores that are links", {{"Library/WebKit", ""}, {"Library/Cookies", "notes.txt"}}},
      {"links inside the stores",
       {{"Library/WebKit/WebsiteData/theirs", ""}, {appCachesName + "/fsCachedData/A1B2", "notes.txt"}}},
      {"local storage entries that are links",
       {{"Library/Caches/a.localstorage", ""}, {"Library/Caches/b.localstorage-shm", "notes.txt"}}},
      {"the app's caches folder a link", {{appCachesName, ""}}, appCachesName},
      {"the caches folder a link", {{"Library/Caches", ""}}, "Library/Caches"},
      {"the library a link", {{"Library", ""}}, "Library"},
  };
  int round = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path root = sandboxRoot() / ("round" + std::to_string(++round));
    // Each round works under a root of its own, so nothing a former round removed or linked can
    // affect it.
    platform::Sandbox::shared().setRoot(root);
    // The person's folder holds what the engine's stores would, wherever a
    // link leads into it: a client that followed one would remove these.
    const fs::path theirs = sandboxRoot() / ("theirs" + std::to_string(round));
    // The names match what a store's path would reach through the links: with "Library" linked,
    // "Library/WebKit" lands on "WebKit" here, and with "Library/Caches" linked, the app's folder
    // lands on the one named after the bundle.
    const std::string theirNames[] = {"WebKit/r1",      "Cookies/Cookies.binarycookies", "fsCachedData/A1B2",
                                      "a.localstorage", "b.localstorage-shm",            bundle + "/WebKit/r1",
                                      bundle + "/fsCachedData/A1B2", "notes.txt"};
    for (const auto& name : theirNames) write(theirs / name, 5);
    // The modes are set after the files are written, as notes.txt becomes read-only, and before
    // the snapshot, so a later change of mode is noticed.
    fs::permissions(theirs, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec);
    fs::permissions(theirs / "notes.txt", fs::perms::owner_read | fs::perms::group_read);
    const auto before = treeOf(theirs);

    for (const auto& store : stores) {
      // Local storage names become plain files; the other stores become folders with one file in
      // them.
      write(store.find(".localstorage") == std::string::npos ? root / store / "inside" : root / store, 4);
    }
    for (const auto& [at, target] : c.links) {
      // The engine's data at this place make way first, because create_symlink fails on an
      // existing path. For "Library" that removes every store laid out above, and their paths then
      // lead into the person's folder.
      fs::remove_all(root / at);
      fs::create_directories((root / at).parent_path());
      fs::create_symlink(target.empty() ? theirs : theirs / target, root / at);
    }

    ZQRWebViewUtils::clearWebViewCache();

    EXPECT_EQ(treeOf(theirs), before);
    for (const auto& store : stores) {
      // Below a linked folder a store's path leads into the person's folder, which the tree
      // comparison already covers. The other stores are still checked: with "Library/Caches"
      // linked, "Library/WebKit" and "Library/Cookies" must be gone.
      if (!c.folderLink.empty() && store.starts_with(c.folderLink + "/")) continue;
      // symlink_status() also sees a link whose target is missing, so a link left at a store's
      // name fails here.
      EXPECT_EQ(fs::symlink_status(root / store).type(), fs::file_type::not_found) << store;
    }
    if (!c.folderLink.empty()) {
      EXPECT_TRUE(fs::is_symlink(root / c.folderLink));
    }
  }
}

// The user agent against the account kit's registration, which appends its
// part to whatever web agent is registered when it starts.
class WebUserAgentTest : public uikit::test::WebStandInFixture {
 protected:
  void TearDown() override {
    uikit::WKWebsiteDataStore::setAvailable(false);
    WebStandInFixture::TearDown();
  }
  // Empty as long as nobody has registered an agent, which is how the tests tell "not yet" from a
  // value.
  static std::optional<std::string> registered() {
    return platform::UserDefaults::standard().stringForKey("UserAgent");
  }
  static void kitRegisters() {
    // Builds on the registered agent, or on the platform's own when there is none. Run first it
    // gives "SettingsAgent/1.0 quor.loginsdk.ios"; run after the app it puts its part behind the
    // app's.
    const std::string agent = registered().value_or(platform::AppSettings::shared().webUserAgent);
    platform::UserDefaults::standard().registerDefaults({{"UserAgent", agent + " quor.loginsdk.ios"}});
  }
  // What a page load of a new wrapper sends.
  std::string agentOfALoad() {
    server_->route("/ua", Reply::text("<title>UA</title>", "text/html"));
    // A new wrapper each time, so the load uses the agent registered by now. The header is read
    // from what the server received and not from any setting.
    auto view = ZQRWebView::initWithFrame({0, 0, 100, 100});
    view->loadRequest(get("/ua"));
    EXPECT_TRUE(settled(*view->webView()));
    const auto request = server_->lastRequest();
    return request ? request->header("User-Agent") : "";
  }
  ZQRWebViewUtils utils_;
};

TEST_F(WebUserAgentTest, LegacyRegistersTheAppsAgentAtOnceForThisRunOnly) {
  const std::string version = network::Functions::appShortVersion();
  ASSERT_FALSE(version.empty());
  utils_.resetWebViewUserAgent();
  // No turn of the loop lies between the call and this check: on the older kind the agent is there
  // at once, so whatever registers next already finds it.
  EXPECT_EQ(registered(), "SettingsAgent/1.0 QorfinityTradeIOS/" + version);
  kitRegisters();
  EXPECT_EQ(agentOfALoad(), "SettingsAgent/1.0 QorfinityTradeIOS/" + version + " quor.loginsdk.ios");
  restart();
  EXPECT_EQ(registered(), std::nullopt) << "registered defaults are not kept";
}

TEST_F(WebUserAgentTest, ModernGivesTheSameAgentWhicheverRegistersFirst) {
  const std::string expected =
      "SettingsAgent/1.0 QorfinityTradeIOS/" + network::Functions::appShortVersion() + " quor.loginsdk.ios";
  for (bool appFirst : {true, false}) {
    SCOPED_TRACE(appFirst ? "app first" : "kit first");
    // Drops the agent registered in the round before; otherwise the second round would start from
    // an agent that already holds both parts.
    restart();
    uikit::WKWebsiteDataStore::setAvailable(true);
    utils_.resetWebViewUserAgent();
    EXPECT_EQ(registered(), std::nullopt) << "the answer comes on a later turn";
    // The only difference between the rounds. Without this turn the kit registers while the app's
    // answer is still pending, and the app then finds "SettingsAgent/1.0 quor.loginsdk.ios". Its
    // own part has to go in before the kit's, as simply appending it would give the two in the
    // wrong order.
    if (appFirst) runUntilIdle();
    kitRegisters();
    runUntilIdle();
    EXPECT_EQ(registered(), expected);
  }
  EXPECT_EQ(agentOfALoad(), expected);
}

}  // namespace
}  // namespace qf::web
