/*
 * Checks the shared manager that starts a deposit payment from a web page. A fixed-term start
 * makes the detail page by its class name and pushes it on the starting page's navigation stack,
 * while a current-deposit start just records its state. A double registered under the detail
 * page's name receives the product, so the test can read what was handed over. Manager, class
 * registry and application are shared by the process, so the fixture resets or restores them
 * around a test.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "features/buy/ZQRLinesOfBusinessPayManger.h"
#include "features/wealth/models/ZQRProjectDetailModel.h"
#include "platform/runtime/ClassRegistry.h"
#include "platform/ui/Application.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Window.h"
#include "shell/routing/PageInputs.h"
#include "tests/support/runtime/RuntimeFixture.h"

namespace qf::buy {
namespace {

// The fixed-term detail page as it takes its product.
class DetailPageDouble : public uikit::ViewController, public shell::ZQRProjectDetailInput {
 public:
  std::string className() const override { return "ZQRFixedFinacialDetailViewController"; }
  // Keeps the very model it is given, so the test can look at the object the manager built.
  void setProjectDetailMoel(std::shared_ptr<wealth::ZQRProjectDetailModel> model) override { model_ = std::move(model); }
  std::shared_ptr<wealth::ZQRProjectDetailModel> projectDetailMoel() const override { return model_; }

 private:
  std::shared_ptr<wealth::ZQRProjectDetailModel> model_;
};

class LinesOfBusinessPayMangerTest : public qf::testing::RuntimeFixture {
 protected:
  void SetUp() override {
    RuntimeFixture::SetUp();
    uikit::Application::reset();
    // Has to be taken before the double is registered; otherwise TearDown would restore the double
    // instead of the real page.
    registered = platform::ClassRegistry::shared().snapshot();
    platform::ClassRegistry::shared().registerType<DetailPageDouble, uikit::ViewController>(
        ZQRLinesOfBusinessPayManger::kDetailPageClassName, "");
    // The manager is a singleton, so a start made by an earlier test would still show as active
    // here.
    manager().reset();
  }
  void TearDown() override {
    manager().reset();
    platform::ClassRegistry::shared().restore(registered);
    uikit::Application::reset();
    RuntimeFixture::TearDown();
  }
  static ZQRLinesOfBusinessPayManger& manager() {
    return ZQRLinesOfBusinessPayManger::sharLinesOfBusinessPayMangerDefault();
  }
  // The pages registered at load, which the double stands in for here only.
  platform::ClassRegistry::State registered;
};

TEST_F(LinesOfBusinessPayMangerTest, AFixedTermStartOpensTheDetailPageWithOnlyTheTwoCodes) {
  auto web = std::make_shared<uikit::ViewController>();
  auto nav = std::make_shared<uikit::NavigationController>(web);
  auto window = std::make_shared<uikit::Window>(uikit::Screen::bounds());
  window->setRootViewController(nav);
  window->makeKeyAndVisible();
  int results = 0;
  manager().payFixedDepositLinesWithDisplayCode("D1", "V1", web, [&results](const nlohmann::json&, int64_t) { ++results; });
  // Lets the push finish before the stack is counted.
  advance(1);
  ASSERT_EQ(nav->viewControllers().size(), 2u);
  auto detail = std::dynamic_pointer_cast<DetailPageDouble>(nav->topViewController());
  ASSERT_TRUE(detail);
  auto model = detail->projectDetailMoel();
  ASSERT_TRUE(model);
  EXPECT_EQ(model->displayCode, "D1");
  EXPECT_EQ(model->venderCode, "V1");
  // A second model filled from just the two codes gives the reference dictionary. Had the manager
  // set one more field on the product, the two dictionaries would differ.
  wealth::ZQRProjectDetailModel onlyCodes;
  ASSERT_TRUE(onlyCodes.initWithDictionary({{"displayCode", "D1"}, {"venderCode", "V1"}}));
  EXPECT_EQ(model->dictionaryFromModel(), onlyCodes.dictionaryFromModel()) << "nothing but the two codes";
  EXPECT_TRUE(manager().isActivation());
  EXPECT_EQ(manager().currentController(), web);
  // The result block is kept by the manager but not run by opening the page, so the counter below
  // stays at 0.
  ASSERT_TRUE(manager().paySdkFinished());
  EXPECT_EQ(results, 0) << "nothing calls the business line's block";
}

// Covers the two starts that open no page: a fixed-term start from a page outside any navigation
// stack, and a current-deposit start from a page that has one.
TEST_F(LinesOfBusinessPayMangerTest, WithoutAStackOrForTheCurrentDepositOnlyTheStateIsKept) {
  auto alone = std::make_shared<uikit::ViewController>();
  manager().payFixedDepositLinesWithDisplayCode("D1", "V1", alone, [](const nlohmann::json&, int64_t) {});
  EXPECT_TRUE(manager().isActivation());
  EXPECT_FALSE(alone->presentedViewController());

  manager().reset();
  auto web = std::make_shared<uikit::ViewController>();
  auto nav = std::make_shared<uikit::NavigationController>(web);
  manager().payCurrentDepositLinesWithDisplayCode("C1", "V1", web, [](const nlohmann::json&, int64_t) {});
  // Gives a queued push the chance to run, so that the stack size of 1 really shows that no page
  // was opened.
  runUntilIdle();
  EXPECT_EQ(nav->viewControllers().size(), 1u);
  EXPECT_TRUE(manager().isActivation());
  EXPECT_EQ(manager().currentController(), web);

  // Sets the one block the start didn't fill, so that reset has all four pieces of state to clear.
  manager().setCancleSDK([] {});
  manager().reset();
  EXPECT_FALSE(manager().isActivation());
  EXPECT_FALSE(manager().paySdkFinished());
  EXPECT_FALSE(manager().cancleSDK());
  EXPECT_FALSE(manager().currentController());
}

// The manager may refer to the starting page only weakly. The block's closing brace drops the last
// strong reference, so lock() must fail, while the activation outlives the page. The start also
// takes a null result block.
TEST_F(LinesOfBusinessPayMangerTest, TheStartingPageIsNotKeptAlive) {
  std::weak_ptr<uikit::ViewController> weak;
  {
    auto page = std::make_shared<uikit::ViewController>();
    weak = page;
    manager().payCurrentDepositLinesWithDisplayCode("C1", "V1", page, nullptr);
  }
  EXPECT_FALSE(weak.lock());
  EXPECT_TRUE(manager().isActivation());
}

}  // namespace
}  // namespace qf::buy
