#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "features/home/ZQRNewsDetailViewController.h"
#include "network/ZQRNetworkStatePresenter.h"
#include "platform/crypto/Crypto.h"
#include "platform/partners/ShareService.h"
#include "platform/runtime/Device.h"
#include "platform/runtime/Runtime.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Screen.h"
#include "platform/ui/ViewAnimation.h"
#include "platform/web/WebContentView.h"
#include "shell/routing/ZQBusMediator.h"
#include "shell/routing/ZQBusNavigator.h"
#include "tests/features/wealth/WealthPagesFixture.h"
#include "tests/support/partners/RecordingShareService.h"

namespace qf::home::newsdetailtest {
namespace {

using nlohmann::json;
using qf::testing::RecordingShareService;
using uikit::driver::ScreenDriver;
using wealth::test::ok;

constexpr const char* kNewsItem = "/api/app/messageNews/";

// The news page as a notification routes it, on the Home tab's stack, with
// a share service installed.
class NewsDetailTest : public wealth::test::WealthPagesFixture {
 protected:
  void SetUp() override {
    WealthPagesFixture::SetUp();
    platform::partners::ShareService::install(shareService);
  }
  void TearDown() override {
    platform::partners::ShareService::install(nullptr);
    WealthPagesFixture::TearDown();
  }
  // Lets the web view's load under way end.
  bool loadEnds(ZQRNewsDetailViewController& page) {
    return qf::testing::pumpUntil([&] {
      runUntilIdle();
      return !page.webView->isLoading();
    });
  }
  std::shared_ptr<RecordingShareService> shareService = std::make_shared<RecordingShareService>();
  std::shared_ptr<ZQRNewsDetailViewController> route(const std::string& id, const std::string& url) {
    tabs->setSelectedIndex(0);
    drain();
    shell::ZQBusMediator::shared().routeURL("qorfinity://MessageNews/Detail", shell::RouteRule{{shell::kZQRouteHiddenKey, 1}},
                                            shell::RouteParams{{"id", id}, {"url", url}});
    advance(1);
    drain();
    return std::dynamic_pointer_cast<ZQRNewsDetailViewController>(navs[0]->viewControllers().back());
  }
  // The bar's share button, as a person finds it by its picture.
  static std::shared_ptr<uikit::View> shareButton() {
    for (const auto& v : ScreenDriver::findByClassName("Button")) {
      auto button = std::dynamic_pointer_cast<uikit::Button>(v);
      if (button && button->currentImage() && button->currentImage()->name() == "share") return v;
    }
    return nullptr;
  }
  static bool errorShown(ZQRNewsDetailViewController& page) {
    auto error = page.presenter ? page.presenter->errorView() : nullptr;
    auto view = std::dynamic_pointer_cast<uikit::View>(error);
    return view && !view->hidden && view->alpha > 0;
  }
};

TEST_F(NewsDetailTest, LinksLoadOnlyAsWebAddressesAndIdsOnlyAsDigits) {
  answer(kNewsItem, ok({{"id", 7}, {"title", "标题"}, {"titlePic", "https://p.example/t.png"}}));
  struct Case {
    std::string id, url;
    std::string loaded;  // "" for nothing loaded
    bool itemRequest;
  } cases[] = {
      {"7", "https://a.example/n", "https://a.example/n", true},
      {"7/../x", "http://a.example/n", "http://a.example/n", false},
      {"abc", "a.example/n", "http://a.example/n", false},
      {"7.5", "httpx://a.example/n", "", false},
      // A scheme is a scheme in any letter case; only text without one is
      // taken as a host over http. A name before a colon reads as a scheme.
      {"abc", "HTTP://a.example/n", "http://a.example/n", false},
      {"abc", "hTTpS://a.example/n", "https://a.example/n", false},
      {"abc", "a.example:8080/n", "", false},
      {"abc", "ftp://a.example/n", "", false},
      {"7", "", "", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.id + " " + c.url);
    const size_t before = received(kNewsItem).size();
    auto page = route(c.id, c.url);
    ASSERT_TRUE(page);
    EXPECT_TRUE(shows("资讯详情"));
    drain();
    EXPECT_EQ(received(kNewsItem).size() - before, c.itemRequest ? 1u : 0u);
    if (c.itemRequest) {
      EXPECT_EQ(received(kNewsItem).back().path,
                std::string(kNewsItem) + "v3/" + platform::crypto::sha512Hex("7v3") + "/7");
      EXPECT_EQ(page->dataTitle, "标题");
    }
    EXPECT_EQ(page->webView->URL(), c.loaded);
    if (c.loaded.empty()) {
      EXPECT_TRUE(errorShown(*page));
    }
    navs[0]->popToRoot(false);
    drain();
  }
}

// A link is read as the fetch reads a scheme: only text that names none and
// does not begin with "http" is a host and path taken over http. A web link
// that reading refuses (one that begins with "http" but has no colon among
// them), or a link of another scheme, is no web page: nothing is fetched and
// the page shows its error view. "Begins with" is what the fetch's reading
// makes of the link, which drops tabs and line breaks and decodes the
// host's escapes: no spelling of a lost colon reaches host "http".
TEST_F(NewsDetailTest, OnlyALinkWithoutASchemeOrHttpInFrontIsTakenOverHttp) {
  auto plain = qf::testing::LoopbackServer::http();
  plain->route("/news/9", qf::testing::Reply::text("<html><body>今日要闻</body></html>", "text/html"));
  const std::string port = std::to_string(plain->port());
  const struct Row {
    const char* kind;
    std::string link;
    std::string loaded;  // "" for nothing loaded
  } rows[] = {
      {"no scheme", "127.0.0.1:" + port + "/news/9", plain->baseUrl() + "/news/9"},
      {"a web scheme, a host outside ASCII", "http://café.example/n", ""},
      {"a web scheme, a port out of range", "https://good.example:99999/n", ""},
      {"http in front, no colon", "http//x/n", ""},
      {"https in capitals in front, no colon", "HTTPS//x/n", ""},
      {"http alone", "http", ""},
      {"a tab before http", "\thttp//x/n", ""},
      {"a tab inside http", "h\tttp//x/n", ""},
      {"a line break inside https", "ht\ntps//x/n", ""},
      {"a carriage return before capitals", "\rHTTPS//x/n", ""},
      {"an escaped letter", "%68ttp//x/n", ""},
      {"an escaped letter in https", "htt%70s//x/n", ""},
      {"an escaped capital", "%48TTPS//x/n", ""},
      {"a user before http", "me@http//x/n", ""},
      {"a name that begins with http", "httpx.com/a", ""},
      {"tabs, a line break and escapes in an honest link", "\t%31%32%37.0.0.1:" + port + "/ne\nws/9",
       plain->baseUrl() + "/news/9"},
      {"another scheme, a phone number", "tel:10086", ""},
      {"another scheme, mail", "mailto:", ""},
      {"another scheme, a name and a port read as one", "localhost:" + port + "/news/9", ""},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.kind);
    const size_t asked = plain->requestCount();
    auto page = route("abc", row.link);
    ASSERT_TRUE(page && page->webView);
    ASSERT_TRUE(loadEnds(*page));
    advance(1);
    const std::string screen = ScreenDriver::dump();
    const auto& loads = page->webView->webView()->loads();
    if (row.loaded.empty()) {
      EXPECT_TRUE(loads.empty()) << loads.front().url;
      EXPECT_EQ(plain->requestCount(), asked);
      EXPECT_NE(screen.find("网络不给力，点击屏幕重试"), std::string::npos) << screen;
    } else {
      ASSERT_EQ(loads.size(), 1u);
      EXPECT_EQ(loads.front().url, row.loaded);
      EXPECT_EQ(plain->requestCount(), asked + 1);
      EXPECT_NE(screen.find("今日要闻"), std::string::npos) << screen;
      EXPECT_EQ(screen.find("网络不给力，点击屏幕重试"), std::string::npos) << screen;
    }
    navs[0]->popToRoot(false);
    drain();
  }
}

TEST_F(NewsDetailTest, SharingReusesOnePanelAndFallsBackToThePlaceholder) {
  auto page = route("abc", "https://a.example/n");
  ASSERT_TRUE(page);
  drain();
  ASSERT_TRUE(ScreenDriver::tapView(shareButton()).ok) << ScreenDriver::dump();
  advance(1);
  auto panel = page->shareView;
  ASSERT_TRUE(panel && page->shareHelper);
  EXPECT_EQ(panel->frame().width(), uikit::Screen::width());
  EXPECT_EQ(panel->frame().height(), 149);
  ASSERT_TRUE(ScreenDriver::tapView(page->shareHelper->shadeView()).ok) << ScreenDriver::dump();
  advance(1);
  ASSERT_TRUE(ScreenDriver::tapView(shareButton()).ok) << ScreenDriver::dump();
  advance(1);
  EXPECT_EQ(page->shareView, panel);
  EXPECT_FALSE(page->titlePic);
  std::shared_ptr<uikit::View> first;
  for (const auto& b : panel->btnArray())
    if (b->tag == 1) first = b;
  ASSERT_TRUE(first);
  ASSERT_TRUE(ScreenDriver::tapView(first).ok) << ScreenDriver::dump();
  advance(1);
}

TEST_F(NewsDetailTest, TheErrorViewShowsOnlyBeforeTheFirstFinishedLoad) {
  auto page = route("abc", "https://a.example/n");
  ASSERT_TRUE(page && page->webView && page->presenter);
  page->didFailLoadWithError(*page->webView, platform::HttpError{});
  advance(1);
  EXPECT_TRUE(errorShown(*page));
  // A tap on the error view loads again.
  auto error = std::dynamic_pointer_cast<uikit::View>(page->presenter->errorView());
  ASSERT_TRUE(error);
  page->presenter->errorTap(error);
  advance(1);
  EXPECT_EQ(page->webView->URL(), "https://a.example/n");

  page->webViewDidFinishLoad(*page->webView);
  advance(1);
  EXPECT_TRUE(page->firstLoaded);
  EXPECT_FALSE(page->presenter->errorView());
  page->didFailLoadWithError(*page->webView, platform::HttpError{});
  advance(1);
  EXPECT_FALSE(errorShown(*page));
}

TEST_F(NewsDetailTest, AFinishReportWhileTheViewStillLoadsIsNotTheEndOfTheLoad) {
  // The article's server holds its answer, so the view is still loading when
  // a part of the page reports it finished.
  hold("/slow/");
  answer("/slow/", [](const qf::testing::RecordedRequest&) {
    return qf::testing::Reply::text("<html><body>慢文章</body></html>", "text/html");
  });
  auto page = route("abc", backend().baseUrl() + "/slow/1");
  ASSERT_TRUE(page && page->webView && page->presenter);
  ASSERT_TRUE(waitForRequests("/slow/", 1));
  ASSERT_TRUE(page->webView->isLoading());
  ASSERT_TRUE(page->presenter->loadingView());
  page->webViewDidFinishLoad(*page->webView);
  advance(1);
  EXPECT_FALSE(page->firstLoaded);
  EXPECT_TRUE(page->presenter->loadingView()) << "the loading view stays while the page loads";

  release("/slow/", 0);
  ASSERT_TRUE(loadEnds(*page));
  advance(1);
  EXPECT_TRUE(page->firstLoaded);
  EXPECT_FALSE(page->presenter->loadingView());
}

TEST_F(NewsDetailTest, RealLoadsEndTheLoadingViewOrShowTheErrorUntilTheFirstFinishes) {
  // Failing, the server sends the view to an address it cannot load, so the
  // load ends without a page.
  auto failing = std::make_shared<std::atomic<bool>>(true);
  answer("/news/", [failing](const qf::testing::RecordedRequest&) {
    if (failing->load()) return qf::testing::Reply{302, "", "text/html", {{"Location", "ftp://127.0.0.1/news"}}};
    return qf::testing::Reply::text("<html><body>文章</body></html>", "text/html");
  });
  const std::string link = backend().baseUrl() + "/news/1";
  auto page = route("abc", link);
  ASSERT_TRUE(page && page->webView && page->presenter);
  auto inner = page->webView->webView();
  ASSERT_FALSE(inner->loads().empty());
  EXPECT_EQ(inner->loads().back().url, link);
  EXPECT_EQ(inner->loads().back().cachePolicy, uikit::URLRequestCachePolicy::ReloadIgnoringLocalCacheData);
  EXPECT_EQ(inner->loads().back().timeout, 30);

  // The server fails the first load: the error view, and a tap on it loads again.
  ASSERT_TRUE(loadEnds(*page));
  advance(1);
  EXPECT_TRUE(errorShown(*page));
  EXPECT_FALSE(page->firstLoaded);
  failing->store(false);
  auto error = std::dynamic_pointer_cast<uikit::View>(page->presenter->errorView());
  ASSERT_TRUE(error);
  ASSERT_TRUE(ScreenDriver::tapView(error).ok) << ScreenDriver::dump();
  advance(1);
  ASSERT_TRUE(loadEnds(*page));
  advance(1);
  EXPECT_TRUE(page->firstLoaded);
  EXPECT_EQ(inner->documentText(), "<html><body>文章</body></html>");
  EXPECT_FALSE(page->presenter->errorView());
  EXPECT_FALSE(page->presenter->loadingView());

  // Once loaded, a failing load shows nothing.
  failing->store(true);
  page->webView->reload();
  ASSERT_TRUE(loadEnds(*page));
  advance(1);
  EXPECT_FALSE(errorShown(*page));
  EXPECT_EQ(received("/news/").size(), 3u);
}

// While the loading overlay covers the page (the article held back by the
// server), a layout pass settles on each screen with the web view and the
// overlay over the whole page; a new size still reaches them.
TEST_F(NewsDetailTest, LayoutSettlesWhileTheOverlayCoversThePage) {
  hold("/news/");
  const std::string link = backend().baseUrl() + "/news/1";
  auto settled = [] {
    for (const auto& report : platform::Runtime::reports())
      if (report.message.find("layout did not settle") != std::string::npos) return false;
    return true;
  };
  std::shared_ptr<ZQRNewsDetailViewController> page;
  for (auto size : {platform::Device::ScreenSize::Medium375x667, platform::Device::ScreenSize::Small320x568}) {
    platform::Device::current().selectScreen(size);
    window->setFrame(uikit::Screen::bounds());
    SCOPED_TRACE(uikit::Screen::width());
    if (page) navs[0]->popToRoot(false);
    drain();
    platform::Runtime::clearReports();
    page = route("abc", link);
    ASSERT_TRUE(page && page->presenter);
    drain();
    auto loading = page->presenter->loadingView();
    ASSERT_TRUE(loading);
    EXPECT_EQ(loading->alpha, 1);
    const uikit::Rect bounds = page->view()->bounds();
    EXPECT_EQ(bounds.width(), uikit::Screen::width());
    EXPECT_EQ(page->webView->frame(), bounds);
    EXPECT_EQ(loading->frame(), bounds);
    EXPECT_TRUE(settled());
  }
  // Back to the larger screen with the page open.
  platform::Device::current().selectScreen(platform::Device::ScreenSize::Medium375x667);
  window->setFrame(uikit::Screen::bounds());
  drain();
  const uikit::Rect bounds = page->view()->bounds();
  EXPECT_EQ(bounds.width(), 375);
  EXPECT_EQ(page->webView->frame(), bounds);
  EXPECT_EQ(page->presenter->loadingView()->frame(), bounds);
  EXPECT_TRUE(settled());
}

TEST_F(NewsDetailTest, ASharePassesTheArticleAndThePanelComesAndGoes) {
  answer(kNewsItem, ok({{"id", 7}, {"title", "标题"}, {"titlePic", "https://p.example/t.png"}}));
  // Without a scheme: loaded with "http://" in front, shared as given.
  const std::string stored = backend().hostAndPort() + "/news/7";
  auto page = route("7", stored);
  ASSERT_TRUE(page);
  ASSERT_EQ(page->webView->webView()->loads().front().url, "http://" + stored);
  drain();
  const double w = uikit::Screen::width(), h = uikit::Screen::height();
  auto lastDuration = [] {
    const auto& records = uikit::ViewAnimation::records();
    return records.empty() ? -1.0 : records.back().duration;
  };

  uikit::ViewAnimation::clearRecords();
  ASSERT_TRUE(ScreenDriver::tapView(shareButton()).ok) << ScreenDriver::dump();
  EXPECT_EQ(lastDuration(), 0.5);
  advance(1);
  auto panel = page->shareView;
  ASSERT_TRUE(panel && page->shareHelper);
  EXPECT_EQ(panel->frame(), (uikit::Rect{0, h - 149, w, 149}));
  // A tap on the shade puts the panel back below the screen.
  ASSERT_TRUE(ScreenDriver::tapView(page->shareHelper->shadeView()).ok) << ScreenDriver::dump();
  EXPECT_EQ(lastDuration(), 0.5);
  advance(1);
  EXPECT_EQ(panel->frame(), (uikit::Rect{0, h, w, 149}));
  EXPECT_FALSE(panel->superview());

  struct Case {
    int64_t type;
    int platform;
    std::shared_ptr<uikit::Image> arrived;  // the picture downloaded before the share
    std::string thumbnail;
  } cases[] = {
      {1, platform::partners::kShareWechatSession, nullptr, "public_default_pic"},
      {3, platform::partners::kShareSina, uikit::Image::solid(uikit::Color::white(), {20, 20}), ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.type);
    if (c.arrived) {
      EXPECT_EQ(images->deliver("https://p.example/t.png", c.arrived), 1u);
    }
    ASSERT_TRUE(ScreenDriver::tapView(shareButton()).ok);
    advance(1);
    EXPECT_EQ(page->shareView, panel);
    shareService->shares.clear();
    uikit::ViewAnimation::clearRecords();
    std::shared_ptr<uikit::View> button;
    for (const auto& b : panel->btnArray())
      if (b->tag == c.type) button = b;
    ASSERT_TRUE(button);
    ASSERT_TRUE(ScreenDriver::tapView(button).ok) << ScreenDriver::dump();
    EXPECT_EQ(lastDuration(), 0.1);
    advance(1);
    ASSERT_EQ(shareService->shares.size(), 1u);
    const auto& share = shareService->shares[0];
    EXPECT_EQ(share.platform, c.platform);
    EXPECT_EQ(share.page.title, "标题");
    EXPECT_EQ(share.page.description, "珂垣金融-理财更从容");
    EXPECT_EQ(share.page.webpageUrl, stored);
    const auto* thumbnail = std::any_cast<std::shared_ptr<uikit::Image>>(&share.page.thumbnail);
    ASSERT_TRUE(thumbnail && *thumbnail);
    if (c.arrived) {
      EXPECT_EQ(*thumbnail, c.arrived);
    } else {
      EXPECT_EQ((*thumbnail)->name(), c.thumbnail);
    }
    const auto* presenting = std::any_cast<std::shared_ptr<uikit::ViewController>>(&share.presenting);
    ASSERT_TRUE(presenting);
    EXPECT_EQ(*presenting, std::static_pointer_cast<uikit::ViewController>(page));
    EXPECT_FALSE(panel->superview());
  }
}

}  // namespace
}  // namespace qf::home::newsdetailtest
