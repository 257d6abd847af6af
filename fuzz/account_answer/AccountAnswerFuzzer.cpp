// An account-service answer: decoded by the account kit's network manager,
// then read as a login answer (its "bean" record) and as a profile answer, or
// handed to the failure path as the user manager does.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>

#include "accountkit/service/RQASNetworkManager.h"
#include "accountkit/service/RQASUserManager.h"
#include "accountkit/service/RQUserModel.h"
#include "fuzz/support/FuzzSandbox.h"

using namespace qf::accountkit;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  qf::fuzz::fuzzSandbox();
  qf::platform::HttpOutcome outcome;
  outcome.status = 200;
  outcome.headers.emplace_back("Content-Type", "application/json");
  outcome.body.assign(data, data + size);

  auto& users = RQASUserManager::defaultUserManager();
  RQASNetworkManager::sharedNetworkManager().finish(
      outcome,
      [](const nlohmann::json& answer) {
        for (const char* key : {"bean", "data"}) {
          auto it = answer.find(key);
          if (it == answer.end() || !it->is_object()) continue;
          RQUserModel user = RQUserModel::initWithDictionary(*it);
          // A signed-in user is kept in the secure store in this form.
          (void)RQUserModel::decode(user.encode());
        }
      },
      [&users](const std::optional<nlohmann::json>& answer, const std::optional<RQASError>& error) {
        users.handleNetworkFailure(answer, error, [](const auto&, const auto&, const auto&) {});
      },
      false);
  return 0;
}
