#pragma once

#include <atomic>
#include <cstdint>

namespace qf::tracker {

// The kit's network monitor. This part holds the status that decides between
// sending and spooling; reachability monitoring is added beside it.
class ConUtil {
 public:
  static ConUtil& sharedConUtil();

  // -1 no network, 0 mobile data, 1 Wi-Fi; 0 until the first update.
  int32_t nwStatus() const { return nwStatus_.load(); }
  void setNwStatus(int32_t status) { nwStatus_.store(status); }

 private:
  std::atomic<int32_t> nwStatus_{0};
};

}  // namespace qf::tracker
