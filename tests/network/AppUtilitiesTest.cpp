/*
 * Drives the app-wide helpers, from error boxes and the hotline footer to device names and small
 * view builders, against a simulated device and UI. The fixture installs recording doubles and a
 * key window; a test calls a helper, moves the clock forward where the work is delayed, and then
 * reads what the doubles or the window hold. The doubles, the application, the bundle root and the
 * touch blocker are shared by the whole process, so TearDown puts them back before the next test.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "network/AccountAvatarSource.h"
#include "network/Functions.h"
#include "foundation/GetIPAddress.h"
#include "foundation/NSObjectBlockParam.h"
#include "network/ServerConfig.h"
#include "network/SessionGate.h"
#include "ui/categories/UIViewComment.h"
#include "network/ZQRNetworkErrorModel.h"
#include "foundation/ZQRObjectUtil.h"
#include "platform/runtime/Bundle.h"
#include "platform/runtime/Device.h"
#include "platform/runtime/RunLoop.h"
#include "platform/ui/Application.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TextMetrics.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"
#include "tests/network/RecordingUiComponents.h"
#include "tests/support/runtime/RuntimeFixture.h"

namespace qf::network {
namespace {

using testing::RecordingUiComponents;

// Keeps the calls in one list, so a test can check their order as well as that they happened.
struct RecordingGate : SessionGate {
  std::vector<std::string> calls;
  void disGesVc() override { calls.push_back("disGesVc"); }
  void logOut() override { calls.push_back("logOut"); }
};

// The value can be changed after the config is installed, so one object can stand for several
// environments in turn.
struct FixedConfig : ServerConfig {
  int value = 3;
  int config() const override { return value; }
};

// The base fixture is set up first and torn down last, so the doubles and the window live entirely
// within its lifetime.
class AppUtilitiesTest : public qf::testing::RuntimeFixture {
 protected:
  void SetUp() override {
    RuntimeFixture::SetUp();
    // Starts from a fresh application, so opened addresses and windows of an earlier test are not
    // counted.
    uikit::Application::reset();
    ui_ = std::make_shared<RecordingUiComponents>();
    network::setUiComponents(ui_);
    gate_ = std::make_shared<RecordingGate>();
    setSessionGate(gate_);
    window_ = std::make_shared<uikit::Window>(uikit::Screen::bounds());
    // Alerts and the touch blocker are expected on the key window, so a window must be made key
    // before any helper runs.
    window_->makeKeyAndVisible();
  }
  void TearDown() override {
    // Functions remembers its blocker between calls. It is taken away while the window still
    // exists; without a blocker the call does nothing.
    Functions::removeTopVision();
    network::setUiComponents(nullptr);
    setSessionGate(nullptr);
    setServerConfig(nullptr);
    window_.reset();
    uikit::Application::reset();
    // Undoes the private bundle that the hotline test installs.
    platform::Bundle::main().setRoot({});
    RuntimeFixture::TearDown();
  }

  std::shared_ptr<RecordingUiComponents> ui_;
  std::shared_ptr<RecordingGate> gate_;
  std::shared_ptr<uikit::Window> window_;
};

TEST_F(AppUtilitiesTest, SessionExpiryAsksForANewLoginAfterAQuarterSecond) {
  // Code 1014 means the session has expired. The server's message is not shown; a fixed text
  // asking for a new login takes its place.
  Functions::errorHandle(ZQRNetworkErrorModel::modelWithCode(1014, "whatever", std::nullopt));
  Functions::errorHandle(ZQRNetworkErrorModel::modelWithCode(1014, "again", std::nullopt));
  // 0.249 s is just short of the delay, and the next 0.001 s completes the quarter second, so both
  // sides of the limit are checked.
  advance(0.249);
  EXPECT_TRUE(ui_->boxes.empty());
  EXPECT_TRUE(ui_->alerts.empty());
  advance(0.001);
  ASSERT_EQ(ui_->boxes.size(), 2u);  // each expiry schedules its own box
  auto& box = *ui_->boxes[0];
  EXPECT_TRUE(box.shown);
  EXPECT_EQ(box.title, "重新登录");
  EXPECT_EQ(box.info, "系统监测到您有长时间未登录\n需要重新登录一次");
  EXPECT_EQ(box.shure, "重新登录");
  EXPECT_TRUE(ui_->alerts.empty());

  // Button 0 only closes the box. Button 1 confirms, and then the gesture screen must go before
  // the logout runs.
  box.tap(0);
  EXPECT_TRUE(gate_->calls.empty());
  ui_->boxes[1]->tap(1);
  EXPECT_EQ(gate_->calls, (std::vector<std::string>{"disGesVc", "logOut"}));
}

TEST_F(AppUtilitiesTest, OtherFailuresShowTheirMessageOnTheWindow) {
  struct Case {
    std::shared_ptr<ZQRNetworkErrorModel> error;
    std::string shown;
  } cases[] = {
      {ZQRNetworkErrorModel::modelWithCode(2, "", std::nullopt), "未知错误"},
      {ZQRNetworkErrorModel::modelWithCode(3001, "余额不足", std::nullopt), "余额不足"},
      {nullptr, "未知错误"},
  };
  // An empty message and a missing error object both fall back to the same general text, and a
  // message that is present is shown as it is.
  for (const auto& c : cases) {
    // Clearing first makes the count below belong to this case alone.
    ui_->alerts.clear();
    Functions::errorHandle(c.error);
    ASSERT_EQ(ui_->alerts.size(), 1u) << c.shown;
    EXPECT_EQ(ui_->alerts[0].message, c.shown);
    EXPECT_EQ(ui_->alerts[0].over.lock(), window_);
  }
  // Waits well past the quarter second, so a login box scheduled by mistake would have appeared by
  // now.
  advance(1);
  EXPECT_TRUE(ui_->boxes.empty());
}

// The dashes stay in the text the user reads and are removed only from the tel: address. Nothing
// is dialled until button 1 is tapped.
TEST_F(AppUtilitiesTest, CallBoxDialsTheNumberWithoutDashes) {
  Functions::showMobilePad("400-820-8820");
  ASSERT_EQ(ui_->boxes.size(), 1u);
  auto& box = *ui_->boxes[0];
  EXPECT_EQ(box.title, "客服电话");
  EXPECT_EQ(box.info, "400-820-8820");
  EXPECT_EQ(box.shure, "呼叫");
  box.tap(0);
  EXPECT_TRUE(uikit::Application::shared().openedURLs().empty());
  box.tap(1);
  EXPECT_EQ(uikit::Application::shared().openedURLs(), std::vector<std::string>{"tel:4008208820"});
}

TEST_F(AppUtilitiesTest, HotlineFooterFollowsTheTextMetrics) {
  // A bundle of our own with the hotline texts.
  auto root = sandboxRoot() / "bundle";
  // Localized texts are looked up in the folder of the development region that Info.json names, so
  // the two files have to agree on zh-Hans.
  std::filesystem::create_directories(root / "zh-Hans.lproj");
  std::ofstream(root / "Info.json") << R"({"CFBundleDevelopmentRegion": "zh-Hans", "CFBundleVersion": "100"})";
  std::ofstream(root / "zh-Hans.lproj" / "Localizable.json")
      << R"({"hotline_time": "服务时间 9:00-21:00", "hotline_left": "400-820-8820", "hotline_right": "021-6888"})";
  platform::Bundle::main().setRoot(root);

  auto footer = Functions::footerMarkWithTop(300);
  EXPECT_EQ(footer->frame(), (uikit::Rect{0, 300, 375, 74}));
  ASSERT_EQ(footer->subviews().size(), 3u);
  auto hours = std::dynamic_pointer_cast<uikit::Label>(footer->subviews()[0]);
  ASSERT_TRUE(hours);
  EXPECT_EQ(hours->frame(), (uikit::Rect{0, 0, 375, 16}));
  EXPECT_EQ(hours->text(), "服务时间 9:00-21:00");
  EXPECT_EQ(hours->textAlignment, uikit::TextAlignment::Center);
  // The expected positions are measured with the same font and metrics as the footer, so the test
  // does not depend on fixed text widths.
  const auto font = uikit::Font::system(12);
  const auto left = uikit::TextMetrics::measure("400-820-8820", font);
  const double rightWidth = uikit::TextMetrics::measure("021-6888", font).width;
  // The two numbers are centred as one block: both widths plus a gap of 35 are taken from the
  // screen width of 375, and half of what is left goes before the first.
  const double x = (375 - left.width - rightWidth - 35) / 2;
  EXPECT_EQ(footer->subviews()[1]->frame(), (uikit::Rect{x, 30, left.width, left.height}));
  EXPECT_EQ(footer->subviews()[2]->frame(), (uikit::Rect{x + left.width + 35, 30, left.width, left.height}));

  ASSERT_EQ(ui_->markActions.size(), 2u);
  // Runs the action handed over with the second number; it has to open the same call box as
  // showMobilePad, showing the number it was given.
  ui_->markActions[1]("021-6888");
  ASSERT_EQ(ui_->boxes.size(), 1u);
  EXPECT_EQ(ui_->boxes[0]->info, "021-6888");
}

TEST_F(AppUtilitiesTest, TouchBlockerLeavesOtherOverlaysAlone) {
  Functions::removeTopVision();  // none yet: nothing happens
  Functions::addTopVision();
  // A second request while the blocker is up adds nothing, so a single removal is enough to clear
  // it.
  Functions::addTopVision();
  ASSERT_EQ(window_->subviews().size(), 1u);
  auto blocker = window_->subviews()[0];
  EXPECT_EQ(blocker->tag, 3333);
  EXPECT_EQ(blocker->frame(), uikit::Screen::bounds());
  // Being the view that is hit is what keeps touches from reaching the views below.
  EXPECT_EQ(window_->hitTest({10, 10}), blocker);
  Functions::removeTopVision();
  EXPECT_TRUE(window_->subviews().empty());

  // Another overlay with the same tag (the lock screen's) is never ours to add around or remove.
  auto lock = std::make_shared<uikit::View>(uikit::Screen::bounds());
  // The same tag is used on purpose: finding the blocker by its tag would take this view for ours,
  // and then either no blocker would be added or the lock would be removed.
  lock->tag = 3333;
  window_->addSubview(lock);
  Functions::addTopVision();
  EXPECT_EQ(window_->subviews().size(), 2u);
  Functions::removeTopVision();
  // The first removal took our blocker, so this one finds nothing of ours and must leave the lock
  // in place.
  Functions::removeTopVision();
  ASSERT_EQ(window_->subviews().size(), 1u);
  EXPECT_EQ(window_->subviews()[0], lock);

  // Someone else taking our blocker off the window: the next request lays a new one.
  Functions::addTopVision();
  // This pointer keeps the old blocker alive after it leaves the window. A check that the blocker
  // merely still exists would therefore skip the new one; what counts is whether it is on the
  // window.
  auto taken = window_->subviews().back();
  taken->removeFromSuperview();
  Functions::addTopVision();
  ASSERT_EQ(window_->subviews().size(), 2u);
  EXPECT_EQ(window_->hitTest({10, 10}), window_->subviews().back());
  EXPECT_NE(window_->subviews().back(), lock);
  EXPECT_NE(window_->subviews().back(), taken);
}

TEST_F(AppUtilitiesTest, NamesVersionsAndTexts) {
  auto config = std::make_shared<FixedConfig>();
  setServerConfig(config);
  // The index is the config value, and 3 has no label.
  const char* names[] = {"[测试1]", "[测试2]", "[预生产]", ""};
  for (int i = 0; i < 4; ++i) {
    config->value = i;
    EXPECT_EQ(Functions::configName(), names[i]) << i;
  }
  config->value = 3;
  auto build = platform::Bundle::main().infoValue("CFBundleVersion").get<std::string>();
  // With config 3 the text is just a space and the build number.
  EXPECT_EQ(Functions::appVersion(), " " + build);

  EXPECT_EQ(Functions::bankCardNoWithStr("1234567"), "1234 567");
  // A space follows each full group of four, even at the end, so eight digits end in a space and
  // seven do not.
  EXPECT_EQ(Functions::bankCardNoWithStr("12345678"), "1234 5678 ");
  EXPECT_EQ(Functions::bankCardNoWithStr(""), "");
  // Letters, digits, line breaks, Chinese text and the listed punctuation stay. The ellipsis, both
  // emoji and the accented "ü" are dropped, while the space in front of the emoji remains.
  EXPECT_EQ(Functions::falterStrWithStr("Abc 1-2\r\n中文，（全角）「」…— 😀✨ü"), "Abc 1-2\r\n中文，（全角）「」— ");
  EXPECT_EQ(Functions::nullClearStrWithStr(std::nullopt), "");
  EXPECT_EQ(Functions::nullClearStrWithStr("x"), "x");
}

// Empty means no value, null, or a container or text with nothing in it. Zero, false and "0" are
// real values and must not be treated as missing.
TEST_F(AppUtilitiesTest, ObjectEmptiness) {
  using nlohmann::json;
  struct Case {
    std::optional<json> value;
    bool empty;
  } cases[] = {
      {std::nullopt, true}, {json(nullptr), true}, {json::object(), true}, {json::array(), true}, {json(""), true},
      {json(0), false},     {json(false), false},  {json("0"), false},     {json::array({1}), false},
  };
  for (const auto& c : cases) EXPECT_EQ(foundation::ZQRObjectUtil::isEmptyObject(c.value), c.empty) << (c.value ? c.value->dump() : "none");
  EXPECT_FALSE(foundation::ZQRObjectUtil::isNonEmptyObject(json(""), json::value_t::string));
  // A fraction passes although the integer kind is asked for, so the check does not tell these
  // number kinds apart. A text asked for as an object fails.
  EXPECT_TRUE(foundation::ZQRObjectUtil::isNonEmptyObject(json(2.5), json::value_t::number_integer));
  EXPECT_FALSE(foundation::ZQRObjectUtil::isNonEmptyObject(json("a"), json::value_t::object));
  EXPECT_TRUE(foundation::ZQRObjectUtil::isNonEmptyString(json("a")));
  EXPECT_FALSE(foundation::ZQRObjectUtil::isNonEmptyString(json(1)));
}

TEST_F(AppUtilitiesTest, IpAddressByInterfacePreference) {
  using Itf = platform::Device::NetworkInterface;
  // Tests pick from this list by index: 0 is cellular v4, 1 and 2 are wifi v6 and v4, 3 is the
  // tunnel's v6 and 4 is en1.
  const std::vector<Itf> all{{"pdp_ip0", 4, "10.1.1.1"}, {"en0", 6, "fe80::1"}, {"en0", 4, "192.168.1.2"},
                             {"utun0", 6, "fd00::9"},     {"en1", 4, "172.16.0.1"}};
  struct Case {
    std::string name;
    std::vector<Itf> interfaces;
    bool preferV4;
    std::string expected;
  } cases[] = {
      {"tunnel v6 first without preference", all, false, "fd00::9"},
      {"tunnel v4 missing falls to its v6", all, true, "fd00::9"},
      {"tunnel v4 before its v6 when preferred", {all[3], {"utun0", 4, "10.8.0.2"}, all[2]}, true, "10.8.0.2"},
      {"tunnel v6 before its v4 otherwise", {all[3], {"utun0", 4, "10.8.0.2"}, all[2]}, false, "fd00::9"},
      {"wifi before cellular whatever the list order", {all[0], all[2]}, true, "192.168.1.2"},
      {"wifi v4", {all[1], all[2], all[0]}, true, "192.168.1.2"},
      {"wifi v6", {all[1], all[2], all[0]}, false, "fe80::1"},
      {"cellular v4 only", {all[0]}, true, "10.1.1.1"},
      {"cellular v4 only, v6 preferred", {all[0]}, false, "10.1.1.1"},
      {"en1 last resort", {all[4]}, true, "172.16.0.1"},
      {"en1 in the other family", {all[4]}, false, "0.0.0.0"},
      {"nothing up", {}, true, "0.0.0.0"},
  };
  for (const auto& c : cases) {
    platform::Device::current().setInterfaces(c.interfaces);
    EXPECT_EQ(foundation::GetIPAddress::getIPAddress(c.preferV4), c.expected) << c.name;
  }
  platform::Device::current().setInterfaces(std::vector<Itf>{{"en0", 4, "1.1.1.1"}, {"en0", 4, "2.2.2.2"}});
  // Addresses are keyed by interface name and family, so a second v4 address on en0 replaces the
  // first.
  EXPECT_EQ(foundation::GetIPAddress::getIPAddresses()->at("en0/ipv4"), "2.2.2.2");
  platform::Device::current().setInterfaces(std::vector<Itf>{});
  // With no interface there is no map at all, so callers have to check before reading from it.
  EXPECT_FALSE(foundation::GetIPAddress::getIPAddresses());
}

TEST_F(AppUtilitiesTest, DeviceNames) {
  // A few rows of each family and where neighbouring models part, the
  // simulators, and a model the table does not know, which keeps its code.
  const std::pair<const char*, const char*> cases[] = {
      {"iPhone1,1", "iPhone 2G"},   {"iPhone5,2", "iPhone 5"},        {"iPhone5,3", "iPhone 5c"},
      {"iPhone8,4", "iPhone SE"},   {"iPhone9,2", "iPhone 7 Plus"},   {"iPod5,1", "iPod Touch 5G"},
      {"iPad2,4", "iPad 2"},        {"iPad2,5", "iPad Mini 1G"},      {"iPad4,6", "iPad Mini 2G"},
      {"i386", "iPhone Simulator"}, {"x86_64", "iPhone Simulator"},   {"iPhone10,3", "iPhone10,3"},
      {"", ""},
  };
  for (const auto& [machine, name] : cases) {
    platform::Device::current().modelIdentifier = machine;
    EXPECT_EQ(Functions::iphoneType(), name) << machine;
  }
}

// The search starts at the view itself and goes up through its parents, so a controller's own view
// finds that controller. A view that hangs under no controller gives null.
TEST_F(AppUtilitiesTest, NearestControllerOfAView) {
  auto page = std::make_shared<uikit::ViewController>();
  auto deep = std::make_shared<uikit::View>();
  auto middle = std::make_shared<uikit::View>();
  middle->addSubview(deep);
  page->view()->addSubview(middle);
  EXPECT_EQ(nearsetViewController(page->view()), page);
  EXPECT_EQ(nearsetViewController(deep), page);
  EXPECT_EQ(nearsetViewController(std::make_shared<uikit::View>()), nullptr);
  // The namespace has to be written out here: nullptr has no type from uikit, so
  // argument-dependent lookup, which finds the function in the calls above, has nothing to go by.
  EXPECT_EQ(uikit::nearsetViewController(nullptr), nullptr);
}

TEST_F(AppUtilitiesTest, BeijingTimeWithWeekdayInTheDeviceLanguage) {
  // 2026-01-01 00:00:00 UTC is 08:00 on a Thursday in Beijing.
  platform::RunLoop::main().setWallSeconds(1767225600);
  platform::Device::current().timeZoneId = "America/New_York";  // the device's zone plays no part
  platform::Device::current().localeId = "zh_CN";
  EXPECT_EQ(Functions::beijingTimeStr(), "2026-01-01 08:00:00 星期四");
  platform::Device::current().localeId = "en_US";
  // The locale changes only the weekday name; the date and time keep their layout.
  EXPECT_EQ(Functions::beijingTimeStr(), "2026-01-01 08:00:00 Thursday");
}

struct FixedAvatar : AccountAvatarSource {
  std::string avatar200() const override { return "https://files.example.test/a/200.png"; }
};

TEST_F(AppUtilitiesTest, RootControllersAndSmallBuilders) {
  EXPECT_EQ(Functions::currentNav(), nullptr);  // no tab controller yet
  auto tabs = std::make_shared<uikit::TabBarController>();
  std::vector<std::shared_ptr<uikit::ViewController>> navs;
  for (int i = 0; i < 4; ++i) navs.push_back(std::make_shared<uikit::NavigationController>(std::make_shared<uikit::ViewController>()));
  tabs->setViewControllers(navs);
  window_->setRootViewController(tabs);
  EXPECT_EQ(Functions::rootVc(), tabs);
  // Selects a tab other than the first, so a helper that took the first controller would be
  // caught.
  tabs->setSelectedIndex(2);
  EXPECT_EQ(Functions::currentNav(), navs[2]);

  setAccountAvatarSource(std::make_shared<FixedAvatar>());
  auto head = Functions::headImgWithLoc({10, 20});
  // This fixture's TearDown does not reset the avatar source, so it is cleared here, which also
  // sets up the logged-out check below.
  setAccountAvatarSource(nullptr);
  EXPECT_EQ(head->frame(), (uikit::Rect{10, 20, 67.5, 67.5}));
  // Half of 67.5; together with clipping this makes the image round.
  EXPECT_EQ(head->layer()->cornerRadius, 33.75);
  EXPECT_TRUE(head->clipsToBounds());
  EXPECT_EQ(head->imageUrl(), "https://files.example.test/a/200.png");
  EXPECT_EQ(Functions::headImgWithLoc({0, 0})->imageUrl(), "");  // logged out: no address to load

  auto solid = Functions::imageWithColor(uikit::Color::rgb(1, 2, 3), {4, 5});
  EXPECT_EQ(solid->size(), (uikit::Size{4, 5}));
  auto slot = solid;
  // The result is read back through the pointer passed in, so slot then holds the scaled image.
  Functions::scaleImage(slot, {2, 2});
  EXPECT_EQ(slot->pixelWidth(), 2);
  EXPECT_EQ(slot->bitmap().pixel(1, 1), (std::array<uint8_t, 4>{1, 2, 3, 255}));
  // With the left flag off, the 44-wide button sits against the right edge, at 331.
  EXPECT_EQ(Functions::barButtonWithLeft(false, "x")->frame(), (uikit::Rect{375 - 44, 20, 44, 44}));

  // Tinting keeps the shape (alpha), size and scale and replaces the colour.
  uikit::Bitmap shape(2, 2);
  shape.setPixel(0, 0, {10, 20, 30, 255});
  shape.setPixel(1, 1, {10, 20, 30, 128});
  auto original = uikit::Image::fromBitmap(shape, 2);
  auto tinted = Functions::imageWithImage(original, uikit::Color::rgb(255, 0, 0));
  ASSERT_TRUE(tinted);
  EXPECT_EQ(tinted->scale(), 2);
  EXPECT_EQ(tinted->size(), original->size());
  EXPECT_EQ(tinted->bitmap().pixel(0, 0), (std::array<uint8_t, 4>{255, 0, 0, 255}));
  EXPECT_EQ(tinted->bitmap().pixel(1, 0)[3], 0);
  EXPECT_EQ(tinted->bitmap().pixel(1, 1)[3], 128);
  EXPECT_FALSE(Functions::imageWithImage(nullptr, uikit::Color::rgb(255, 0, 0)));

  Functions::changeNavBg(navs[0], uikit::Color::rgb(17, 123, 206), true);
  const auto& bar = std::static_pointer_cast<uikit::NavigationController>(navs[0])->navigationBar();
  ASSERT_TRUE(bar->shadowImage);
  EXPECT_EQ(bar->shadowImage->size(), (uikit::Size{375, 1}));

  Functions::gotoAppStore();
  ASSERT_EQ(uikit::Application::shared().openedURLs().size(), 1u);
  // rfind limited to position 0 is a test for the prefix; the rest of the address is left open.
  EXPECT_EQ(uikit::Application::shared().openedURLs()[0].rfind("itms-apps://", 0), 0u);
  Functions::skipInfo("已复制");
  EXPECT_EQ(ui_->events.list.back(), "message 已复制");
}

TEST_F(AppUtilitiesTest, InfoBlockLivesWithItsObject) {
  auto object = std::make_shared<int>(1);
  EXPECT_FALSE(foundation::zqr_info_block(object));
  std::any seen;
  foundation::setZqr_info_block(object, [&](const std::any& a) { seen = a; });
  foundation::zqr_info_block(object)(std::string("facade"));
  EXPECT_EQ(std::any_cast<std::string>(seen), "facade");
  // Equal content is not enough: the block belongs to one object, not to its value.
  auto other = std::make_shared<int>(1);
  EXPECT_FALSE(foundation::zqr_info_block(other));
  // Dropping the last owner has to drop the block too. If blocks were kept by address alone, a new
  // object placed at the same address would inherit the old one.
  object.reset();
  auto next = std::make_shared<int>(2);  // may reuse the address
  EXPECT_FALSE(foundation::zqr_info_block(next));
}

}  // namespace
}  // namespace qf::network
