#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/net/Reachability.h"

namespace qf::tracker {

class ConUtil;

// The monitoring half of the network monitor: follows reachability, writes
// the status into ConUtil, and when a network becomes reachable fetches the
// configuration (on a background thread of its own, in every run-loop mode)
// and starts the resend walks.
class ConUtilMonitor {
 public:
  // `fetchConfig` runs on a background thread; `resend` on the caller.
  ConUtilMonitor(ConUtil& status, platform::Reachability& reachability, std::function<void()> fetchConfig,
                 std::function<void()> resend);
  // Stops observing, starts no further fetch and joins those that run.
  ~ConUtilMonitor();
  ConUtilMonitor(const ConUtilMonitor&) = delete;
  ConUtilMonitor& operator=(const ConUtilMonitor&) = delete;

  // Starts observing and sets the status at once.
  void setNotify();
  void updNetStatus(platform::ReachabilityStatus status);
  void updConfInfo();

  // Synchronous GET of base + "?" + param; the body whatever the status, or
  // none on a transport error (logged without the query string).
  static std::optional<std::string> URLReq(const std::string& base, const std::string& param, double timeoutSeconds);

 private:
  struct Fetches;

  ConUtil& status_;
  platform::Reachability& reachability_;
  std::function<void()> resend_;
  std::shared_ptr<Fetches> fetches_;
  std::shared_ptr<platform::Reachability::Token> token_;
};

}  // namespace qf::tracker
