#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "features/home/ZQRNewsDetailViewController.h"
#include "network/ZQRNetworkStatePresenter.h"
#include "platform/crypto/Crypto.h"
#include "platform/ui/Screen.h"
#include "shell/routing/ZQBusMediator.h"
#include "shell/routing/ZQBusNavigator.h"
#include "tests/features/wealth/WealthPagesFixture.h"

namespace qf::home::newsdetailtest {
namespace {

using nlohmann::json;
using wealth::test::ok;

constexpr const char* kNewsItem = "/api/app/messageNews/";

// The news page as a notification routes it, on the Home tab's stack.
class NewsDetailTest : public wealth::test::WealthPagesFixture {
 protected:
  std::shared_ptr<ZQRNewsDetailViewController> route(const std::string& id, const std::string& url) {
    tabs->setSelectedIndex(0);
    drain();
    shell::ZQBusMediator::shared().routeURL("qorfinity://MessageNews/Detail", shell::RouteRule{{shell::kZQRouteHiddenKey, 1}},
                                            shell::RouteParams{{"id", id}, {"url", url}});
    advance(1);
    drain();
    return std::dynamic_pointer_cast<ZQRNewsDetailViewController>(navs[0]->viewControllers().back());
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

TEST_F(NewsDetailTest, SharingReusesOnePanelAndFallsBackToThePlaceholder) {
  auto page = route("abc", "https://a.example/n");
  ASSERT_TRUE(page);
  page->doShare();
  advance(1);
  auto panel = page->shareView;
  ASSERT_TRUE(panel);
  EXPECT_EQ(panel->frame().width(), uikit::Screen::width());
  EXPECT_EQ(panel->frame().height(), 149);
  page->shadeViewTapped();
  advance(1);
  page->doShare();
  advance(1);
  EXPECT_EQ(page->shareView, panel);
  EXPECT_FALSE(page->titlePic);
  page->shadeSNSTypeClicked(1);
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

}  // namespace
}  // namespace qf::home::newsdetailtest
