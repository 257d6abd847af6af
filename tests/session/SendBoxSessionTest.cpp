/*
 * Checks that the SMS code box takes its phone number from the loaded user info, shows it masked,
 * and leaves the screen when the gate logs the user out.
 */
#include <gtest/gtest.h>

#include "platform/ui/Label.h"
#include "session/ShortMsSendBox.h"
#include "session/ZQRUserInfoCenter.h"
#include "tests/session/SessionFixture.h"
#include "tests/support/net/PumpUntil.h"

namespace qf::session::test {
namespace {

class SendBoxSessionTest : public SessionFixture {};

TEST_F(SendBoxSessionTest, BoxShowsTheUsersMaskedPhoneAndALogoutClosesIt) {
  makeTabs();
  // Scripted before logIn(), whose requests may already ask for it.
  userInfo({{"userProperties", "0000000000000000"}, {"phoneNumber", "13912345678"}});
  logIn("u1", "tk1");
  bool loaded = false;
  ZQRUserInfoCenter::share()->requestDataWithBlock([&](const auto&) { loaded = true; });
  ASSERT_TRUE(qf::testing::pumpUntil([&] { return loaded; }));
  auto box = ShortMsSendBox::initWithAction(nullptr);
  EXPECT_EQ(box->phoneNumber(), "13912345678");
  // The first three and last three digits stay; the five between them become four stars.
  EXPECT_EQ(box->infoLabel->text(), "验证码已发送到:139****678");
  box->show();
  advance(1);
  ASSERT_TRUE(box->showing());
  gate()->logOut();
  advance(1);
  EXPECT_FALSE(box->showing());
  EXPECT_EQ(box->superview(), nullptr);
}

}  // namespace
}  // namespace qf::session::test
