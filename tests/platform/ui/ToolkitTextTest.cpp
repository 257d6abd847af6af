#include "platform/ui/ToolkitText.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/runtime/Bundle.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/driver/ScreenDriver.h"
#include "tests/platform/ui/UiFixture.h"

namespace qf::uikit::test {
namespace {

class ToolkitTextTest : public UiFixture {};

TEST_F(ToolkitTextTest, TheToolkitsTextsFollowTheAppsLanguage) {
  struct Case {
    const char* english;
    const char* language;
    const char* shown;
  } cases[] = {
      {"Back", "zh-Hans", "返回"},  {"Cancel", "zh-Hans", "取消"}, {"Moments", "zh-Hans", "时刻"},
      {"Photos", "zh_CN", "照片"},  {"Camera", "zh", "相机"},       {"Back", "en", "Back"},
      {"Cancel", "", "Cancel"},    {"Unknown", "zh-Hans", "Unknown"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ToolkitText::localized(c.english, c.language), c.shown) << c.english << " " << c.language;
  }
  // The app's bundle is made for Chinese.
  ASSERT_EQ(platform::Bundle::main().infoValue("CFBundleDevelopmentRegion"), "zh-Hans");
  EXPECT_EQ(ToolkitText::localized("Back"), "返回");
}

TEST_F(ToolkitTextTest, APageBelowWithoutATitleGivesTheBackButtonTheAppsWordForBack) {
  auto root = std::make_shared<ViewController>();
  auto nav = std::make_shared<NavigationController>(root);
  auto window = showWindow(nav);
  nav->push(std::make_shared<ViewController>(), false);
  window->layoutIfNeeded();
  auto back = driver::ScreenDriver::findByAccessibilityId("navigation-back");
  ASSERT_EQ(back.size(), 1u) << driver::ScreenDriver::dump();
  EXPECT_EQ(back[0]->visibleTexts(), (std::vector<std::string>{"返回"}));
  ASSERT_TRUE(driver::ScreenDriver::tap("返回")) << driver::ScreenDriver::dump();
  advance(ViewController::kTransitionDuration);
  EXPECT_EQ(nav->topViewController(), root);
}

}  // namespace
}  // namespace qf::uikit::test
