/*
 * Checks that pictures named in server data end up on screen, going through real loading and
 * decoding instead of a stubbed loader. Two servers take part: the fixture's server answers the
 * kit's data calls, and a second loopback server delivers the images those answers point to. Each
 * test sets up picture routes first, then the data that refers to them, then opens the screen and
 * polls its dump until the pictures appear.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "accountkit/service/RQASUserManager.h"
#include "accountkit/ui/flow/RQASCountryCodeViewController.h"
#include "accountkit/ui/profile/RQASUserInfoModifyViewController.h"
#include "network/ServerConfig.h"
#include "tests/accountkit/ui/ProfileFixture.h"
#include "tests/support/net/NetworkCoreFixture.h"
#include "tests/support/net/PumpUntil.h"
#include "tests/support/net/ServedPictures.h"

namespace qf::accountkit::ui::test {
namespace {

// The kit's screens with the app's own image loader, fetching from a plain
// loopback server of pictures (the app's pinning is off for it).
class ServedPicturesTest : public ProfileFixture {
 protected:
  // The configuration without pinning is in place before the loader exists, so no fetch can start
  // under the fixture's settings.
  void SetUp() override {
    ProfileFixture::SetUp();
    auto config = std::make_shared<network::testing::TestServerConfig>();
    config->pinning = false;
    network::setServerConfig(config);
    pictures = qf::testing::LoopbackServer::http();
    real = std::make_unique<qf::testing::RealImageLoader>();
  }
  // Undoes SetUp in reverse: the loader goes before the server it fetches from, and the
  // configuration is cleared before the base fixture shuts down.
  void TearDown() override {
    real.reset();
    pictures.reset();
    network::setServerConfig(nullptr);
    ProfileFixture::TearDown();
  }
  // Whether every text is in the dump, once the pictures could arrive.
  static bool dumpShows(const std::vector<std::string>& texts) {
    // Pictures arrive asynchronously, so a fresh dump is taken on each poll. One missing text
    // fails that poll, and all of them must be present in the same dump.
    return qf::testing::pumpUntil([&] {
      const std::string dump = ScreenDriver::dump();
      for (const auto& t : texts)
        if (dump.find(t) == std::string::npos) return false;
      return true;
    });
  }

  // Declared before the server, so plain member destruction would drop the server first. The
  // explicit resets in TearDown give the order that is needed.
  std::unique_ptr<qf::testing::RealImageLoader> real;
  std::unique_ptr<qf::testing::LoopbackServer> pictures;
};

TEST_F(ServedPicturesTest, TheCountryRowsShowTheFlagsTheServerSends) {
  // The two flags differ in height, 32 against 30, so the dump can tell that each row got its own
  // picture and not the other's.
  pictures->route("/flags/CN.png", qf::testing::pictureReply(44, 32));
  pictures->route("/flags/JP.png", qf::testing::pictureReply(44, 30));
  const std::string base = pictures->baseUrl();
  // Builds one country entry whose flag address points at the picture server: id "CN" gives the
  // base address plus "/flags/CN.png", matching the route above.
  auto row = [&](const std::string& name, const std::string& code, const std::string& id) {
    return nlohmann::json{{"name", name}, {"flag_url", base + "/flags/" + id + ".png"}, {"code", code},
                          {"countryId", id}, {"sso_url", ""}};
  };
  server().route("/sdkAccount/getCountry",
                 nlohmann::json{{"status", 1},
                                {"bean", nlohmann::json::array({{{"continent", "亚洲"},
                                                                 {"contries", nlohmann::json::array(
                                                                                  {row("中国", "0086", "CN"),
                                                                                   row("日本", "0081", "JP")})}}})}});
  RQASUserManager::registerWithPlatform(std::string(accountkit::test::kPlatform), "ZZ", "zh-cn");
  // The chooser takes the country list when it is created, so the reply has to be processed before
  // that.
  settle();
  auto chooser = RQASCountryCodeViewController::initFromNibWithCountryCodes(
      RQASUserManager::defaultUserManager().continentCountryCodes(), [](const std::shared_ptr<RQASCountryCodeModel>&) {});
  RQASBaseViewController::presentInNewNavigation(chooser, host.get());
  finishAnimations();
  window->layoutIfNeeded();
  EXPECT_TRUE(dumpShows({qf::testing::shownPicture(44, 32, base + "/flags/CN.png"),
                         qf::testing::shownPicture(44, 30, base + "/flags/JP.png")}))
      << ScreenDriver::dump();
}

TEST_F(ServedPicturesTest, TheProfileShowsTheAvatarTheServerSends) {
  pictures->route("/a70.png", qf::testing::pictureReply(70, 70));
  const std::string base = pictures->baseUrl();
  // The profile carries three addresses joined by commas, but a route exists just for the 70-pixel
  // one. The final check passes only if that entry is picked out of the list and loaded.
  login({{"picture", base + "/a300.png," + base + "/a200.png," + base + "/a70.png"}});
  auto root = RQASBaseViewController::presentViewControllerFrom<RootScreen>(host.get());
  finishAnimations();
  root->navigationController()->push(RQASUserInfoModifyViewController::initWithType(1), true);
  finishAnimations();
  window->layoutIfNeeded();
  EXPECT_TRUE(dumpShows({qf::testing::shownPicture(70, 70, base + "/a70.png")})) << ScreenDriver::dump();
}

}  // namespace
}  // namespace qf::accountkit::ui::test
