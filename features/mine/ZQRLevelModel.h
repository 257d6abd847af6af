#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "model/ZQRModelMap.h"
#include "model/ZQRNetworkModel.h"

namespace qf::mine {

// One rung of the member ladder: its level index and the growth value it
// reaches up to.
class ZQRLevelModel : public model::ZQRNetworkModel {
 public:
  std::optional<double> idStr;
  bool isDelete = false;
  std::string memberIconUrl;
  int64_t memberLevel = 0;  // 0 to 5, the badge of MemberLogo
  std::optional<double> memberLevelUplimit;
  std::string memberTitle;

  // The upper limit for display: the number itself up to 10000, above that
  // in units of ten thousand rounded to a whole number ("%.f", ties to even)
  // and followed by "万". Empty without a limit.
  std::string uplimitStr() const;
  bool isLevelHigher(const ZQRLevelModel& other) const { return memberLevel > other.memberLevel; }

 protected:
  void describe(model::ZQRModelMap& map) override;
};

}  // namespace qf::mine
