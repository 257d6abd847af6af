/*
 * Keeps one process-wide sink for request durations behind a mutex. It starts as the base class,
 * whose empty method drops every duration. Installing null puts a fresh base object back, so the
 * accessor has an object to dereference.
 */
#include "network/RequestStatistics.h"

#include <mutex>

namespace qf::network {

void RequestStatistics::zqr_requestDurationWithUrl(const std::string&, double) {}

namespace {

std::mutex& statisticsMutex() {
  static std::mutex m;
  return m;
}

std::shared_ptr<RequestStatistics>& installedStatistics() {
  static std::shared_ptr<RequestStatistics> statistics = std::make_shared<RequestStatistics>();
  return statistics;
}

}  // namespace

void setRequestStatistics(std::shared_ptr<RequestStatistics> statistics) {
  std::lock_guard lock(statisticsMutex());
  installedStatistics() = statistics ? std::move(statistics) : std::make_shared<RequestStatistics>();
}

RequestStatistics& requestStatistics() {
  std::lock_guard lock(statisticsMutex());
  return *installedStatistics();
}

}  // namespace qf::network
