/*
 * Runs password, factor and message code flows with known secret values, then searches the
 * captured text for them. The fixture swaps in an appender that keeps log entries, and captured()
 * joins these with the runtime reports and the URLs recorded with request durations. Error
 * messages are collected separately during the test and searched as well.
 */
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/ui/Button.h"
#include "session/CheckObject.h"
#include "session/SafeInput.h"
#include "session/ShortMsSendBox.h"
#include "session/ZQRUserSafeNet.h"
#include "shell/services/ZLogger.h"
#include "tests/session/security/SecureFieldDouble.h"
#include "tests/session/security/SecurityFixture.h"
#include "tests/shell/services/CapturingAppender.h"

namespace qf::session::test {
namespace {

using network::testing::Result;
using qf::testing::Reply;

class SecretLogsTest : public SecurityFixture {
 protected:
  void SetUp() override {
    SecurityFixture::SetUp();
    appender = std::make_shared<shell::testing::CapturingAppender>();
    shell::ZLogger::share().setAppender(appender);
  }
  void TearDown() override {
    // The appender is detached from the shared logger before the base fixture is torn down.
    shell::ZLogger::share().setAppender(nullptr);
    SecurityFixture::TearDown();
  }
  // Every line a person or a collector could read after the run.
  std::vector<std::string> captured() {
    std::vector<std::string> lines;
    for (const auto& e : appender->entries) lines.push_back(e.message);
    for (const auto& r : runtime().reports()) lines.push_back(r.message);
    for (const auto& [url, seconds] : stats_->durations) lines.push_back(url);
    return lines;
  }
  std::shared_ptr<shell::testing::CapturingAppender> appender;
};

TEST_F(SecretLogsTest, NoPasswordCodeFactorOrVerificationQueryIsWritten) {
  auto& server = restServer();
  server.route("/api/pay/verifyTradePassword",
               Reply::json({{"result", 1}, {"data", {{"result", false}, {"code", 4011}, {"message", "锁定"}}}}));
  server.route("/api/pay/passwordFactor", Reply::json({{"result", 1}, {"data", {{"result", "F4C70RF4C70R"}}}}));
  server.route("/api/pay/setupTradePassword", Reply::json({{"result", 0}, {"code", 3001}, {"message", "失败"}}));
  std::vector<std::string> errors;
  // Waits for the reply and keeps the error text, if there is one, since a caller could pass that
  // text on to a log.
  auto keep = [&](Result& r) {
    ASSERT_TRUE(waitFor(r));
    if (r.error()) errors.push_back(r.error()->message());
  };

  Result verify;
  ZQRUserSafeNet::fetchOriginTradePassWord("246813", verify.completion());
  keep(verify);
  CheckObject check;
  check.passWord = "975310";
  check.originPass = "246813";
  check.messageCode = "660088";
  Result change;
  ZQRUserSafeNet::postChangeTradePassWordWithCheck(check, change.completion());
  keep(change);
  {
    // The block limits secure mode to the SafeInput part. `input` is declared later, so this
    // reference to it is dropped before the mode is switched off.
    SecureModeOn secure;
    auto input = SafeInput::initWithCount(6, 100, true);
    page->view()->addSubview(input);
    // Waiting for the factor in the field proves that the secret really passed through the client
    // before the search.
    ASSERT_TRUE(settle([&] { return input->mfield()->factor() == "F4C70RF4C70R"; }));
    advance(1);
    input->removeFromSuperview();
  }
  auto box = ShortMsSendBox::initWithAction(nullptr);
  box->infoBlock = [](const std::string&) {};
  box->show();
  advance(1);
  ASSERT_TRUE(ScreenDriver::type("660088"));
  ASSERT_TRUE(ScreenDriver::tapView(std::static_pointer_cast<uikit::View>(box->btn)));
  box->hiden();
  advance(1);

  // With no recorded URL the search for query text would pass without having looked at anything.
  ASSERT_FALSE(stats_->durations.empty());
  auto lines = captured();
  for (const auto& e : errors) lines.push_back(e);
  for (const auto& line : lines) {
    // "?" catches any query string left on a URL, whatever its parameters; the verification
    // request is a GET and would carry the password there.
    for (const char* secret : {"246813", "975310", "660088", "F4C70RF4C70R", "tradePassWord", "?"}) {
      EXPECT_EQ(line.find(secret), std::string::npos) << secret << " in: " << line;
    }
  }
}

}  // namespace
}  // namespace qf::session::test
