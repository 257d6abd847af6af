/*
 * Runs the one start-up step that supplies the card form rows and the session pages, then checks
 * that rows and pages can be made by name.
 */
#include <gtest/gtest.h>

#include "app/LaunchHooks.h"
#include "features/cards/InPutView.h"
#include "platform/runtime/ClassRegistry.h"
#include "platform/ui/ViewController.h"
#include "session/CardInputRow.h"
#include "session/GatePages.h"
#include "tests/support/runtime/RuntimeFixture.h"

namespace qf::app::test {
namespace {

class SessionPagesWiringTest : public qf::testing::RuntimeFixture {
 protected:
  void TearDown() override {
    // The row factory is process-wide, so it is removed here; the test's first check relies on
    // starting without one.
    session::CardInputRow::setFactory(nullptr);
    RuntimeFixture::TearDown();
  }
};

TEST_F(SessionPagesWiringTest, StartUpGivesTheFormRowsAndMakesThePagesByName) {
  // Without a factory no row is made. This has to come before the step, or the later check would
  // not show who installed it.
  EXPECT_FALSE(session::CardInputRow::initWithTopOff(0));
  bool ran = false;
  for (const auto& step : LaunchHooks::startupSteps()) {
    if (step.name != "card form rows and session pages") continue;
    EXPECT_EQ(step.fn(LaunchContext{}), std::nullopt);
    ran = true;
  }
  // The step is found by its name, so a renamed step would otherwise be skipped without notice.
  ASSERT_TRUE(ran);
  EXPECT_TRUE(std::dynamic_pointer_cast<cards::InPutView>(session::CardInputRow::initWithTopOff(10)));
  auto& registry = platform::ClassRegistry::shared();
  for (const char* name : {"ZQRPassVc", session::NameCertifyPage::kClassName, session::RiskEvaluationPage::kClassName,
                           "ZQRSafeVC", "ZQRSetGuestureVc"}) {
    EXPECT_TRUE(registry.create<uikit::ViewController>(name)) << name;
  }
  auto [view, statement] =
      session::makeGatePage<session::RiskStatementView, uikit::View>(session::RiskStatementView::kClassName);
  EXPECT_TRUE(statement);
}

}  // namespace
}  // namespace qf::app::test
