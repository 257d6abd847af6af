#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include <nlohmann/json.hpp>

#include "network/ZQRNetworkManager.h"

namespace qf::mine {

// The member service: the level ladder, the user's growth records and the
// member summary. Holds nothing between requests; completions run once on
// the main queue.
class ZQRMemberNet {
 public:
  using Task = std::shared_ptr<network::ZQRNetworkTask>;
  static constexpr const char* kLevelsPath = "foundation/member/queryAllLevel2";
  static constexpr const char* kGrowRecordsPath = "foundation/member/queryMemberDetailByAccountType";
  static constexpr const char* kSummaryPath = "foundation/member/queryMemberSumInfo";
  static constexpr int64_t kGrowPageSize = 15;

  // Reply record ZQRMemberLevel; a `data` that is a bare list of levels
  // reads as that list under "list".
  static Task fetchMemberLevels(network::ZQRCompletion complete);
  // Reply record ZQRGrowRecord. Without a session nothing is sent and the
  // completion fails with 1014.
  static Task fetchMemberGrowRecordListWithPageNo(int64_t pageNo, network::ZQRCompletion complete);
  // The callback gets the whole decoded reply as soon as the exchange
  // succeeds, unchecked; nothing after a transport failure or without a
  // session.
  static Task fetchMemberInfo(std::function<void(const nlohmann::json& reply)> callback);
};

}  // namespace qf::mine
