#include "tracker/ConUtilMonitor.h"

#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/net/SyncHttpGet.h"
#include "tracker/ConUtil.h"
#include "tracker/KitUtil.h"

namespace qf::tracker {

// Each fetch runs on a thread of its own, whatever the main loop's mode: a
// blocking GET on the main loop would stall every screen until its answer or
// time-out. The monitor joins them all when it goes.
struct ConUtilMonitor::Fetches {
  struct Running {
    std::thread thread;
    std::shared_ptr<std::atomic<bool>> done;
  };
  std::mutex mutex;
  bool stopped = false;
  std::function<void()> fetch;
  std::vector<Running> threads;  // guarded by mutex

  // Joins the threads whose fetch has ended (called under mutex; they no
  // longer take it, so the join cannot wait on us).
  void reapLocked() {
    std::erase_if(threads, [](Running& r) {
      if (!r.done->load()) return false;
      r.thread.join();
      return true;
    });
  }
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
  std::vector<Fetches::Running> threads;
  {
    std::lock_guard<std::mutex> lock(fetches_->mutex);
    fetches_->stopped = true;
    threads = std::move(fetches_->threads);
  }
  // A running fetch is a blocking GET with its own time-out: it ends on its own.
  for (auto& r : threads) r.thread.join();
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
  std::lock_guard<std::mutex> lock(fetches_->mutex);
  if (fetches_->stopped || !fetches_->fetch) return;
  fetches_->reapLocked();
  auto done = std::make_shared<std::atomic<bool>>(false);
  // The thread holds only what it needs: the monitor joins it before the
  // function it calls goes.
  fetches_->threads.push_back({std::thread([fetch = &fetches_->fetch, done] {
                                 (*fetch)();
                                 done->store(true);
                               }),
                               done});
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
