/*
 * Checks the path of a share from the drawer's buttons to the share service. The drawer lays out
 * five targets tagged 1 to 5 and passes the tag to its delegate; the helper turns such a type into
 * the service's own platform number, sends the page and reports success as a bool. A recording
 * service is installed in place of the SDK, so tests can script its answers and read what it was
 * sent. The service is global, hence it is installed and removed around each test.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/partners/ShareService.h"
#include "platform/runtime/Device.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "shell/services/ZQRShareDrawerView.h"
#include "shell/services/ZQRShareHelper.h"
#include "tests/shell/services/ShellServicesFixture.h"

namespace qf::shell::testing {
namespace {

using platform::partners::ShareService;
using platform::partners::ShareWebPage;

// The share service as its SDK would behave: records set-up and shares, and
// answers each share with the scripted error.
class RecordingShareService : public ShareService {
 public:
  struct Registration {
    int platform;
    std::string appKey, appSecret, redirectURL;
    // Lets the matchers compare whole registrations, so a secret or redirect given to the wrong
    // platform fails the test.
    bool operator==(const Registration&) const = default;
  };
  void setLogEnabled(bool enabled) override { logEnabled = enabled; }
  void setAppKey(const std::string& key) override { appKey = key; }
  void setPlatform(int platform, const std::string& key, const std::string& secret, const std::string& redirect) override {
    registrations.push_back({platform, key, secret, redirect});
  }
  bool handleOpenURL(const std::string& url) override {
    openedUrls.push_back(url);
    return openAnswer;
  }
  bool isWXAppInstalled() override { return wechat; }
  bool isQQAppInstalled() override { return qq; }
  void shareToPlatform(int platform, const ShareWebPage& page, const std::any&, Completion completion) override {
    shares.push_back({platform, page.title, page.description, page.webpageUrl});
    // Answers before returning, so a test can read the outcome right after its share call. An
    // unset error means success.
    completion(error);
  }
  struct Share {
    int platform;
    std::string title, description, url;
  };
  bool logEnabled = false;
  std::string appKey;
  std::vector<Registration> registrations;
  std::vector<std::string> openedUrls;
  bool openAnswer = true;
  bool wechat = true;
  bool qq = true;
  std::vector<Share> shares;
  std::optional<std::string> error;
};

class ZQRShareHelperTest : public ShellServicesFixture {
 protected:
  void SetUp() override {
    ShellServicesFixture::SetUp();
    ShareService::install(service_);
  }
  void TearDown() override {
    // Removes the global service so that later tests do not reach this recorder.
    ShareService::install(nullptr);
    ShellServicesFixture::TearDown();
  }
  // Shares a fixed page, leaving the type and the completion to the test. The title, address and
  // description set here are the values the mapping test expects to find in the service.
  void share(int64_t type, ZQRShareHelper::Completion complete) {
    ZQRShareHelper::postSNSWithTypes(type, "t", nullptr, "https://w.example/a", "d", {}, std::move(complete));
  }
  // The fixture keeps its own reference, so the recorder stays alive and readable even while a
  // test has uninstalled it.
  std::shared_ptr<RecordingShareService> service_ = std::make_shared<RecordingShareService>();
};

TEST_F(ZQRShareHelperTest, TypesMapToTheServicePlatforms) {
  // The two numberings differ: QQ, for example, is type 2 here and platform 4 in the service.
  // Types follow the drawer's tags.
  const std::pair<int64_t, int> rows[] = {{1, 1}, {2, 4}, {3, 0}, {4, 5}, {5, 2}};
  for (const auto& [type, platform] : rows) {
    std::vector<bool> outcomes;
    share(type, [&](bool ok) { outcomes.push_back(ok); });
    ASSERT_FALSE(service_->shares.empty());
    EXPECT_EQ(service_->shares.back().platform, platform) << "type " << type;
    // ElementsAre(true) also checks the count: a completion that ran twice would fail.
    EXPECT_THAT(outcomes, ::testing::ElementsAre(true));
  }
  EXPECT_EQ(service_->shares.back().title, "t");
  EXPECT_EQ(service_->shares.back().description, "d");
  EXPECT_EQ(service_->shares.back().url, "https://w.example/a");
}

TEST_F(ZQRShareHelperTest, UnknownTypesCompleteNoOnceAndShareNothing) {
  // 0 and 6 lie just outside the valid range of 1 to 5.
  for (int64_t type : {0, 6, -1}) {
    std::vector<bool> outcomes;
    share(type, [&](bool ok) { outcomes.push_back(ok); });
    EXPECT_THAT(outcomes, ::testing::ElementsAre(false)) << "type " << type;
  }
  EXPECT_TRUE(service_->shares.empty());
}

TEST_F(ZQRShareHelperTest, CompletionFollowsTheServiceError) {
  service_->error = "cancelled";
  std::vector<bool> outcomes;
  share(1, [&](bool ok) { outcomes.push_back(ok); });
  EXPECT_THAT(outcomes, ::testing::ElementsAre(false));
  // The service still runs its own completion with the error, so the helper must cope with an
  // empty callback from its caller.
  share(1, nullptr);  // no completion: still shared
  EXPECT_EQ(service_->shares.size(), 2u);
}

TEST_F(ZQRShareHelperTest, WithoutTheServiceSharesFailAndUrlsAreNotItsOwn) {
  // With no service the caller must still get an answer, otherwise it would wait for a completion
  // that never comes.
  ShareService::install(nullptr);
  std::vector<bool> outcomes;
  share(1, [&](bool ok) { outcomes.push_back(ok); });
  EXPECT_THAT(outcomes, ::testing::ElementsAre(false));
  EXPECT_FALSE(ZQRShareHelper::handleOpenURL("wx123://oauth"));
  EXPECT_FALSE(ZQRShareHelper::isWXAppInstalled());
  EXPECT_FALSE(ZQRShareHelper::isQQAppInstalled());
  ZQRShareHelper::config();  // nothing to configure
}

TEST_F(ZQRShareHelperTest, OpenUrlAnswerIsTheServices) {
  EXPECT_TRUE(ZQRShareHelper::handleOpenURL("wx123://oauth"));
  service_->openAnswer = false;
  EXPECT_FALSE(ZQRShareHelper::handleOpenURL("qorfinity://x"));
  EXPECT_THAT(service_->openedUrls, ::testing::ElementsAre("wx123://oauth", "qorfinity://x"));
}

TEST_F(ZQRShareHelperTest, ConfigRegistersThePlatformsFromTheSettings) {
  changeSettings([](platform::AppSettings& s) {
    s.pushAppKey = "0123456789abcdef01234567";
    s.share = {"wx0123456789abcdef", "1234567890", "9876543210", "https://www.example", "https://api.example/oauth2/default.html"};
    s.secrets.wechatAppSecret = "wechat-secret";
    s.secrets.weiboAppSecret = "weibo-secret";
  });
  ZQRShareHelper::config();
  EXPECT_TRUE(service_->logEnabled);
  EXPECT_EQ(service_->appKey, "0123456789abcdef01234567");
  using R = RecordingShareService::Registration;
  // Order matters here: platforms 1, 4 and 0 in turn. QQ is registered with an empty secret, and
  // platform 0 has a redirect address of its own while the other two share one.
  EXPECT_THAT(service_->registrations,
              ::testing::ElementsAre(R{1, "wx0123456789abcdef", "wechat-secret", "https://www.example"},
                                     R{4, "1234567890", "", "https://www.example"},
                                     R{0, "9876543210", "weibo-secret", "https://api.example/oauth2/default.html"}));

  service_->registrations.clear();
  changeSettings([](platform::AppSettings& s) { s.share.qqAppId.clear(); });
  ZQRShareHelper::config();
  ASSERT_EQ(service_->registrations.size(), 2u);
  EXPECT_EQ(service_->registrations[0].platform, 1);
  EXPECT_EQ(service_->registrations[1].platform, 0) << "a platform without id is not registered";
}

// Reuses the share fixture because the drawer asks the installed service which apps are present.
class ZQRShareDrawerViewTest : public ZQRShareHelperTest {};

TEST_F(ZQRShareDrawerViewTest, LayoutFollowsTheScreenWidth) {
  struct Case {
    double width;
    std::vector<double> xs;
  };
  // Five buttons of 45 take 225, and the rest is split into six equal gaps. At 375 the gap is 150
  // / 6 = 25, so buttons start at 25, 95, 165 and so on, one every 70; at 414 the gap is 31.5.
  const double g320 = (320 - 225) / 6.0;
  const Case cases[] = {
      {375, {25, 95, 165, 235, 305}},
      {320, {g320, 45 + 2 * g320, 90 + 3 * g320, 135 + 4 * g320, 180 + 5 * g320}},
      {414, {31.5, 108, 184.5, 261, 337.5}},
  };
  for (const auto& c : cases) {
    // Set before the panel is made, as the positions are worked out from the screen width.
    platform::Device::current().screen.width = c.width;
    auto panel = ZQRShareDrawerView::initWithFrame({0, 600, c.width, 149});
    SCOPED_TRACE(c.width);
    ASSERT_EQ(panel->btnArray().size(), 5u);
    for (size_t i = 0; i < 5; ++i) {
      const auto& button = panel->btnArray()[i];
      // Compared with a tolerance, since the gap at width 320 is 95 / 6 and has no exact binary
      // value.
      EXPECT_NEAR(button->frame().origin.x, c.xs[i], 1e-9);
      EXPECT_EQ(button->frame().origin.y, 20);
      EXPECT_EQ(button->frame().size.width, 45);
      // The tag is the share type handed to the delegate, so it counts from 1 while the array
      // counts from 0.
      EXPECT_EQ(button->tag, static_cast<int64_t>(i + 1));
      const auto& label = panel->labelArray()[i];
      EXPECT_EQ(label->frame().origin.x, button->frame().origin.x);
      // Directly under the button: 20 + 45.
      EXPECT_EQ(label->frame().origin.y, 65);
      EXPECT_EQ(label->text(), ZQRShareDrawerView::labelTitleArray()[i]);
    }
    const auto cancel = panel->cancelButton()->frame();
    EXPECT_EQ(cancel.origin.x, 0);
    // The cancel button fills the bottom of the panel: 105 + 44 is the panel height of 149.
    EXPECT_EQ(cancel.origin.y, 105);
    EXPECT_EQ(cancel.size.width, c.width);
    EXPECT_EQ(cancel.size.height, 44);
    EXPECT_EQ(panel->cancelButton()->titleForState(0), "取消");
  }
  EXPECT_THAT(ZQRShareDrawerView::labelTitleArray(), ::testing::ElementsAre("微信", "QQ", "微博", "QQ空间", "朋友圈"));
}

TEST_F(ZQRShareDrawerViewTest, MissingAppsHideTheirTargetsInPlace) {
  struct Case {
    bool wechat, qq;
    std::vector<bool> visible;
  };
  // Without WeChat its chat and its friends' circle go, at indexes 0 and 4; without QQ, indexes 1
  // and 3. Weibo, at index 2, stays in all four rows.
  const Case cases[] = {
      {true, true, {true, true, true, true, true}},
      {false, true, {false, true, true, true, false}},
      {true, false, {true, false, true, false, true}},
      {false, false, {false, false, true, false, false}},
  };
  for (const auto& c : cases) {
    service_->wechat = c.wechat;
    service_->qq = c.qq;
    // A new panel for each row, so that buttons hidden by the previous row do not carry over.
    auto panel = ZQRShareDrawerView::initWithFrame({0, 0, 375, 149});
    const double weiboX = panel->btnArray()[2]->frame().origin.x;
    panel->configButtonState();
    for (size_t i = 0; i < 5; ++i) {
      EXPECT_EQ(!panel->btnArray()[i]->hidden, c.visible[i]) << i;
      EXPECT_EQ(!panel->labelArray()[i]->hidden, c.visible[i]) << i;
    }
    // Hiding leaves gaps: the remaining buttons keep their places and are not laid out again.
    EXPECT_EQ(panel->btnArray()[2]->frame().origin.x, weiboX);
  }
}

TEST_F(ZQRShareDrawerViewTest, TapsReachTheDelegateAndTheBlockWhenSet) {
  struct Delegate : ZQRShareDrawerViewDelegate {
    void shadeSNSTypeClicked(int64_t type) override { types.push_back(type); }
    std::vector<int64_t> types;
  };
  auto panel = ZQRShareDrawerView::initWithFrame({0, 0, 375, 149});
  // Taps before the delegate and the block are set must be harmless, and must not be delivered
  // later either: the lists below hold just the taps made after setting them.
  panel->btnArray()[3]->sendActions(uikit::TouchUpInside);  // no delegate: nothing
  panel->cancelButton()->sendActions(uikit::TouchUpInside);  // no block: nothing
  auto delegate = std::make_shared<Delegate>();
  panel->delegate = delegate;
  int cancels = 0;
  panel->block = [&] { ++cancels; };
  panel->btnArray()[3]->sendActions(uikit::TouchUpInside);
  panel->btnArray()[0]->sendActions(uikit::TouchUpInside);
  panel->cancelButton()->sendActions(uikit::TouchUpInside);
  // Index 3 arrives as type 4 and index 0 as type 1, in tap order. The cancel tap goes to the
  // block and does not appear here.
  EXPECT_THAT(delegate->types, ::testing::ElementsAre(4, 1));
  EXPECT_EQ(cancels, 1);
}

}  // namespace
}  // namespace qf::shell::testing
