#pragma once

#include <memory>
#include <string>

namespace qf::network {

// Where request durations go. The statistics facade sits above this layer and
// implements it; until the app installs it nothing is recorded.
struct RequestStatistics {
  virtual ~RequestStatistics() = default;
  // `url` is already in its loggable form (no query, token elements as "***").
  virtual void zqr_requestDurationWithUrl(const std::string& url, double seconds);
};

// Installs the app's sink; nullptr restores the default.
void setRequestStatistics(std::shared_ptr<RequestStatistics> statistics);
RequestStatistics& requestStatistics();

}  // namespace qf::network
