/*
 * Holds the provider that sends redemption codes, behind a mutex, with a fallback that reports
 * failure. Installing null brings the fallback back.
 */
#include "session/HoldingsMessageCode.h"

#include <mutex>

#include "network/ZQRNetworkErrorModel.h"
#include "platform/runtime/RunLoop.h"

namespace qf::session {

namespace {
std::mutex gMutex;
std::shared_ptr<HoldingsMessageCode> gProvider;
}  // namespace

void HoldingsMessageCode::getMessage(network::ZQRCompletion complete) {
  // Posted rather than called directly, so the completion runs from the main loop.
  platform::RunLoop::main().post([complete = std::move(complete)] {
    if (complete) complete(false, network::ZQRNetworkErrorModel::modelNetworkError(std::nullopt));
  });
}

void setHoldingsMessageCode(std::shared_ptr<HoldingsMessageCode> provider) {
  std::lock_guard lock(gMutex);
  gProvider = std::move(provider);
}

std::shared_ptr<HoldingsMessageCode> holdingsMessageCode() {
  std::lock_guard lock(gMutex);
  // The caller shares ownership, so a provider replaced during a request lives as long as that
  // caller holds it.
  return gProvider ? gProvider : std::make_shared<HoldingsMessageCode>();
}

}  // namespace qf::session
