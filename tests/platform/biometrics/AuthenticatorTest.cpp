/*
 * Checks the built-in authenticator, which follows the device's biometrics setting and answers on
 * a later turn, and the replacement of it by an installed one. The installed authenticator is
 * shared by the process, so the fixture removes it after each test.
 */
#include "platform/biometrics/Authenticator.h"

#include <gtest/gtest.h>

#include "platform/runtime/Device.h"
#include "tests/support/runtime/RuntimeFixture.h"

namespace qf::platform::biometrics {
namespace {

class AuthenticatorTest : public qf::testing::RuntimeFixture {
 protected:
  void TearDown() override {
    // Removed before the base tears down, so that no later test inherits the replacement.
    Authenticator::install(nullptr);
    RuntimeFixture::TearDown();
  }
};

TEST_F(AuthenticatorTest, LinuxEvaluationIsPossibleOnlyWithTheDeviceSettingAndAlwaysFailsLater) {
  for (bool biometrics : {false, true}) {
    Device::current().biometrics = biometrics;
    auto authenticator = Authenticator::current();
    EXPECT_EQ(authenticator->canEvaluateBiometrics(), biometrics);
    int replies = 0;
    std::optional<Authenticator::Error> error;
    authenticator->evaluateBiometrics("reason", "", [&](bool success, const std::optional<Authenticator::Error>& e) {
      ++replies;
      EXPECT_FALSE(success);
      error = e;
    });
    EXPECT_EQ(replies, 0) << "the reply never comes on the caller's turn";
    // The reply writes to locals of this loop pass, so the queue is drained before they go out of
    // scope.
    runUntilIdle();
    EXPECT_EQ(replies, 1);
    ASSERT_TRUE(error);
    EXPECT_EQ(error->code, biometrics ? Authenticator::kAuthenticationFailed : Authenticator::kBiometryNotAvailable);
    EXPECT_FALSE(error->description.empty());
  }
}

// Replies at once and with success, the opposite of the built-in one.
struct FixedAuthenticator : Authenticator {
  bool canEvaluateBiometrics() override { return true; }
  void evaluateBiometrics(const std::string&, const std::string&, Reply reply) override { reply(true, std::nullopt); }
};

TEST_F(AuthenticatorTest, AnInstalledAuthenticatorReplacesTheBuiltInOneUntilRemoved) {
  auto fixed = std::make_shared<FixedAuthenticator>();
  Authenticator::install(fixed);
  EXPECT_EQ(Authenticator::current(), fixed);
  Authenticator::install(nullptr);
  EXPECT_NE(Authenticator::current(), fixed);
  ASSERT_TRUE(Authenticator::current());
  // The fixed authenticator answers true, so false shows that the built-in one is back.
  EXPECT_FALSE(Authenticator::current()->canEvaluateBiometrics());
}

}  // namespace
}  // namespace qf::platform::biometrics
