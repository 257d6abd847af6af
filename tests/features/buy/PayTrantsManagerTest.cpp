/*
 * Drives the registry of return targets and popViewControllWithActionType against a real
 * navigation stack of three controllers. The fixture shows that stack in a key window and records
 * two notifications in heard, so a test can see both where the stack went and what was posted
 * instead. A test registers a page or a path for an action type, asks for the pop, lets the run
 * loop settle and then compares depth and heard. The registry is one shared instance, so it has to
 * be emptied around each test and each table case.
 */
#include <gtest/gtest.h>

#include <any>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "features/buy/ZQRPayTrantsManager.h"
#include "platform/runtime/NotificationCenter.h"
#include "platform/ui/Application.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Window.h"
#include "tests/support/runtime/RuntimeFixture.h"

namespace qf::buy {
namespace {

using nlohmann::json;
using uikit::NavigationController;
using uikit::ViewController;

// A shown stack root → registered → caller, and what the tab shell heard.
class PayTrantsManagerTest : public qf::testing::RuntimeFixture {

 public:
  void SetUp() override {
    RuntimeFixture::SetUp();
    uikit::Application::reset();
    root = std::make_shared<ViewController>();
    middle = std::make_shared<ViewController>();
    caller = std::make_shared<ViewController>();
    navigation = std::make_shared<NavigationController>(root);
    navigation->push(middle, false);
    navigation->push(caller, false);
    window = std::make_shared<uikit::Window>(uikit::Screen::bounds());
    window->setRootViewController(navigation);
    window->makeKeyAndVisible();
    // Work queued by showing the window finishes here, before the observers are added and before a
    // test starts popping.
    runUntilIdle();
    auto& centre = platform::NotificationCenter::defaultCenter();
    // The names are string literals, so the pointer captured by each observer stays valid after
    // the loop ends.
    for (const char* name : {"NoticeFication_selectIndex", "NoticeFicationSelectIndePushName"}) {
      tokens.push_back(centre.addObserver(name, nullptr, [this, name](const platform::Notification& n) {
        // The pointer form of any_cast gives null for another payload type. A null json is then
        // recorded, so such a notification still shows up as a mismatch rather than being lost.
        auto* object = std::any_cast<json>(&n.object);
        heard.push_back({name, object ? *object : json()});
      }));
    }
    // The range takes in 0 and 4, which the last test expects to be refused, so a type wrongly
    // accepted by one test cannot leak into the next.
    for (int64_t type = 0; type <= 4; ++type) registry().removeAllObjectsWithActionType(type);
  }
  void TearDown() override {
    for (int64_t type = 0; type <= 4; ++type) registry().removeAllObjectsWithActionType(type);
    // The observers hold a raw this and write to heard, so their tokens are let go before the
    // fixture is torn down.
    tokens.clear();
    window.reset();
    navigation.reset();
    uikit::Application::reset();
    RuntimeFixture::TearDown();
  }
  static ZQRPayTrantsManager& registry() { return ZQRPayTrantsManager::sharePayTrantsManager(); }
  size_t depth() const { return navigation->viewControllers().size(); }

  std::shared_ptr<ViewController> root, middle, caller;
  std::shared_ptr<NavigationController> navigation;
  std::shared_ptr<uikit::Window> window;
  std::vector<std::shared_ptr<platform::ObserverToken>> tokens;
  // Kept in order of arrival, as notification name and payload.
  std::vector<std::pair<std::string, json>> heard;
};

// Each case registers something, pops from caller and checks the result by depth: 2 means middle
// is on top, 1 means a return to root. An unusable path also ends at root: "x-mine" and "x-2a"
// have no whole number as second part, and "x" and "a-1-B-c" have the wrong number of parts.
TEST_F(PayTrantsManagerTest, ReturnsByWhatIsRegistered) {
  struct Case {
    std::string name;
    int64_t type;
    std::function<void(PayTrantsManagerTest&)> arrange;
    size_t depthAfter;  // 3: the stack is left alone
    // The comparison is strict about JSON types. A three-part path such as
    // "x-1-ZQRProductViewController" posts an object whose selectindex is the text "1", while
    // "x-2" posts the bare number 2.
    std::vector<std::pair<std::string, json>> heard;
  };
  const Case cases[] = {
      {"registered page in the stack", 1, [](auto& t) { t.registry().registPopVC(t.middle, 1); }, 2, {}},
      {"registered page elsewhere, continue", 2,
       [](auto& t) {
         // Static storage keeps this page alive after the lambda returns, so the case is about a
         // live page that is not in the stack, unlike the released one below.
         static auto elsewhere = std::make_shared<ViewController>();
         t.registry().registPopVC(elsewhere, 2);
       },
       1, {}},
      {"released page", 1,
       [](auto& t) {
         // The local pointer ends with the lambda, so by the time of the pop the test itself holds
         // no reference to this page.
         auto gone = std::make_shared<ViewController>();
         t.registry().registPopVC(gone, 1);
       },
       1, {}},
      {"nothing registered", 3, [](auto&) {}, 1, {}},
      {"three-part path", 2, [](auto& t) { t.registry().registPopPath("x-1-ZQRProductViewController", 2); }, 3,
       {{"NoticeFicationSelectIndePushName", {{"selectindex", "1"}, {"className", "ZQRProductViewController"}}}}},
      {"two-part path", 2, [](auto& t) { t.registry().registPopPath("x-2", 2); }, 3,
       {{"NoticeFication_selectIndex", 2}}},
      {"two-part path without a number", 2, [](auto& t) { t.registry().registPopPath("x-mine", 2); }, 1, {}},
      {"two-part path with a trailing mark", 2, [](auto& t) { t.registry().registPopPath("x-2a", 2); }, 1, {}},
      {"one-part path", 2, [](auto& t) { t.registry().registPopPath("x", 2); }, 1, {}},
      {"four-part path", 2, [](auto& t) { t.registry().registPopPath("a-1-B-c", 2); }, 1, {}},
      {"page wins over path", 1,
       [](auto& t) {
         // Both targets are set for the same type. Depth 2 with nothing heard shows that the page
         // was used and the path's notification was not posted.
         t.registry().registPopVC(t.middle, 1);
         t.registry().registPopPath("x-2", 1);
       },
       2, {}},
      {"type 0", 0, [](auto& t) { t.registry().registPopVC(t.middle, 0); }, 1, {}},
      {"type 4", 4, [](auto& t) { t.registry().registPopPath("x-2", 4); }, 1, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // An earlier case may have popped controllers, so the full stack is restored first. Clearing
    // heard comes only after the loop is idle, so nothing late from the previous case is counted.
    navigation->setViewControllers({root, middle, caller}, false);
    runUntilIdle();
    heard.clear();
    for (int64_t type = 0; type <= 4; ++type) registry().removeAllObjectsWithActionType(type);
    // Must follow the clearing above, which would otherwise wipe what the case registers.
    c.arrange(*this);
    popViewControllWithActionType(*caller, c.type);
    runUntilIdle();
    EXPECT_EQ(depth(), c.depthAfter);
    EXPECT_EQ(heard, c.heard);
  }
}

TEST_F(PayTrantsManagerTest, APageOutsideANavigationStackStaysPut) {
  auto alone = std::make_shared<ViewController>();
  // The same path makes a caller inside the stack post a notification, so an empty heard here
  // comes from the page having no navigation controller.
  registry().registPopPath("x-2", 2);
  popViewControllWithActionType(*alone, 2);
  runUntilIdle();
  EXPECT_TRUE(heard.empty());
  EXPECT_EQ(depth(), 3u);
}

// Page, class name and path are separate entries under one type. They are removed in turn, and
// after the first two removals a remaining entry is checked, so a removal that takes a neighbour
// with it is caught.
TEST_F(PayTrantsManagerTest, RegistrationsAreKeptPerTypeAndRemovedOneByOne) {
  registry().registPopVC(middle, 1);
  registry().registPopVCName("ZQRFixedFinacialDetailViewController", 1);
  std::string path = "x-1-P";
  registry().registPopPath(path, 1);
  path = "changed";
  EXPECT_EQ(registry().getPopPathWithActionType(1), "x-1-P") << "the registry keeps its own copy";
  EXPECT_EQ(registry().getPopVCWithActionType(1), middle);
  EXPECT_EQ(registry().getVCNameWithActionType(1), "ZQRFixedFinacialDetailViewController");
  EXPECT_FALSE(registry().getPopVCWithActionType(2));

  registry().removePopVCNameWithActionType(1);
  EXPECT_FALSE(registry().getVCNameWithActionType(1));
  EXPECT_EQ(registry().getPopVCWithActionType(1), middle);
  registry().removePopVCWithActionType(1);
  EXPECT_FALSE(registry().getPopVCWithActionType(1));
  EXPECT_TRUE(registry().getPopPathWithActionType(1));
  registry().removePopPathWithActionType(1);
  EXPECT_FALSE(registry().getPopPathWithActionType(1));

  // Type 3 is used because type 1 has just been emptied by hand; here one call has to clear both
  // entries.
  registry().registPopVC(middle, 3);
  registry().registPopPath("x-2", 3);
  registry().removeAllObjectsWithActionType(3);
  EXPECT_FALSE(registry().getPopVCWithActionType(3));
  EXPECT_FALSE(registry().getPopPathWithActionType(3));

  // Types just outside 1 to 3, and a negative one, are ignored on registration without an error,
  // and the getters give an empty result for them.
  for (int64_t type : {0, 4, -1}) {
    registry().registPopVC(middle, type);
    registry().registPopVCName("N", type);
    registry().registPopPath("x-2", type);
    EXPECT_FALSE(registry().getPopVCWithActionType(type)) << type;
    EXPECT_FALSE(registry().getVCNameWithActionType(type)) << type;
    EXPECT_FALSE(registry().getPopPathWithActionType(type)) << type;
  }
}

}  // namespace
}  // namespace qf::buy
