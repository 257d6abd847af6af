#include <functional>

#include <gtest/gtest.h>

#include "platform/runtime/ClassRegistry.h"
#include "tests/session/SessionFixture.h"

namespace qf::session::test {
namespace {

// One test's run of the session fixture, to see what it leaves to the tests
// after it in the same process.
class OneSessionFixtureRun : public SessionFixture {
 public:
  void TestBody() override {}
  void run(const std::function<void()>& body) {
    SetUp();
    body();
    TearDown();
  }
};

TEST(SessionFixtureTest, WhatTheProgramRegisteredAtLoadOutlivesATestThatChangedTheRegistry) {
  auto& registry = platform::ClassRegistry::shared();
  ASSERT_TRUE(registry.isKindOf("ZQRMineScrollVc", "ZQRBaseViewController"));
  OneSessionFixtureRun().run([&] {
    registry.clear();
    registry.registerAbstract("ZQRBaseViewController", "OnlyThisTest");
    registry.registerAbstract("OnlyThisTest", "");
  });
  EXPECT_TRUE(registry.isKindOf("ZQRMineScrollVc", "ZQRBaseViewController"));
  EXPECT_EQ(registry.superclassOf("ZQRBaseViewController"), "ViewController");
  EXPECT_FALSE(registry.isRegistered("OnlyThisTest"));
}

}  // namespace
}  // namespace qf::session::test
