#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "accountkit/service/RQASError.h"
#include "platform/runtime/NotificationCenter.h"
#include "tests/support/accountkit/AccountServiceServer.h"
#include "tests/support/net/CertificateFactory.h"
#include "tests/support/runtime/RuntimeFixture.h"

namespace qf::accountkit::test {

inline constexpr const char* kTestSalt = "abcdefghijABCDEFGHIJ0123456789abcdefghij";
inline constexpr const char* kPlatform = "fnoodkhzr_684";

struct FailureRecord {
  int calls = 0;
  std::optional<RQASError> error;
  nlohmann::json code;
  std::string message;
};

// Opens the secure store on disk, then takes its folder away, so that every
// later change fails as a full or broken keychain would.
void breakSecureStore(const std::filesystem::path& sandboxRoot);

// A fresh runtime, the account service on loopback TLS, captured kit log
// lines and toasts, and the kit's singletons started over. Every test ends
// by checking that the service saw only well-signed requests and that no log
// line carries a secret.
class AccountKitFixture : public qf::testing::RuntimeFixture {
 protected:
  void SetUp() override;
  void TearDown() override;

  AccountServiceServer& server() { return *server_; }
  const qf::testing::TestCertificate& certificate() const { return certificate_; }

  // Runs the virtual main loop while real completions arrive.
  bool pump(const std::function<bool()>& done);
  // Pumps until the service has answered `count` operations and the loop is idle.
  void settle();

  // Scripts the start-up lookups (the country's `sso_url` is `ssoUrl`, by
  // default this server) and sets the kit up with region "CN".
  void scriptStartup(const std::optional<std::string>& ssoUrl = std::nullopt);
  void startKit(const std::string& language = "zh-cn");

  // Saves a logged-in user directly, as a finished login would.
  void saveSession(const std::string& uid, const std::string& token);

  RQASFailureBlock recordFailure(FailureRecord& record);

  // Names of the session notifications in the order they were posted, with
  // "record:<uid>" inserted when a history record appears.
  std::vector<std::string> events;
  void observeSessionNotifications();

  // A value that no log line may contain.
  void secret(const std::string& value) { secrets_.push_back(value); }

  std::vector<std::string> logLines;
  std::vector<std::string> toasts;

 private:
  qf::testing::TestCertificate certificate_;
  std::unique_ptr<AccountServiceServer> server_;
  std::vector<std::string> secrets_;
  std::vector<std::shared_ptr<platform::ObserverToken>> observers_;
};

}  // namespace qf::accountkit::test
