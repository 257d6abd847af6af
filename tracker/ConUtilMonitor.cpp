#include "tracker/ConUtilMonitor.h"

#include <condition_variable>
#include <mutex>

#include "platform/net/SyncHttpGet.h"
#include "platform/runtime/DispatchQueue.h"
#include "tracker/ConUtil.h"
#include "tracker/KitUtil.h"

namespace qf::tracker {

// Shared with the queued fetches, so a fetch queued after the monitor is gone
// finds it stopped, and the monitor can wait for the ones that are running.
struct ConUtilMonitor::Fetches {
  std::mutex mutex;
  std::condition_variable idle;
  int running = 0;
  bool stopped = false;
  std::function<void()> fetch;
};

ConUtilMonitor::ConUtilMonitor(ConUtil& status, platform::Reachability& reachability,
                               std::function<void()> fetchConfig, std::function<void()> resend)
    : status_(status),
      reachability_(reachability),
      resend_(std::move(resend)),
      fetches_(std::make_shared<Fetches>()) {
  fetches_->fetch = std::move(fetchConfig);
}

ConUtilMonitor::~ConUtilMonitor() {
  token_.reset();
  std::unique_lock<std::mutex> lock(fetches_->mutex);
  fetches_->stopped = true;
  fetches_->idle.wait(lock, [&] { return fetches_->running == 0; });
}

void ConUtilMonitor::setNotify() {
  // The observer outlives nothing: dropping the token in the destructor
  // removes it before the monitor goes.
  token_ = reachability_.addObserver([this](platform::ReachabilityStatus s) { updNetStatus(s); });
  updNetStatus(reachability_.status());
}

void ConUtilMonitor::updNetStatus(platform::ReachabilityStatus status) {
  status_.setNwStatus(-1);
  switch (status) {
    case platform::ReachabilityStatus::NotReachable:
      logPlain("access not reachable");
      return;
    case platform::ReachabilityStatus::ReachableViaWiFi:
      status_.setNwStatus(1);
      logPlain("wifi connected");
      break;
    case platform::ReachabilityStatus::ReachableViaWWAN:
      status_.setNwStatus(0);
      logPlain("wwan connected");
      break;
    default:
      logPlain("unknow network status");
      return;
  }
  updConfInfo();
  if (resend_) resend_();
}

void ConUtilMonitor::updConfInfo() {
  std::weak_ptr<Fetches> weak = fetches_;
  platform::DispatchQueue::global().async([weak] {
    auto fetches = weak.lock();
    if (!fetches) return;
    {
      std::lock_guard<std::mutex> lock(fetches->mutex);
      if (fetches->stopped || !fetches->fetch) return;
      ++fetches->running;
    }
    fetches->fetch();
    std::lock_guard<std::mutex> lock(fetches->mutex);
    --fetches->running;
    fetches->idle.notify_all();
  });
}

std::optional<std::string> ConUtilMonitor::URLReq(const std::string& base, const std::string& param,
                                                  double timeoutSeconds) {
  const std::string url = base + "?" + param;
  auto result = platform::SyncHttpGet::get(url, timeoutSeconds);
  if (!result.body) {
    // The query carries the device id: the logged form leaves it out.
    const std::string shown = url.substr(0, url.find('?'));
    logPlain("connect:%s err:%ld,%s", shown.c_str(), result.errorCode, result.errorText.c_str());
    return std::nullopt;
  }
  return result.body;
}

}  // namespace qf::tracker
