#include "features/mine/ZQRLevelModel.h"

#include <cmath>
#include <cstdio>

#include "foundation/ZQRNetworkValueText.h"

namespace qf::mine {

std::string ZQRLevelModel::uplimitStr() const {
  if (!memberLevelUplimit || !std::isfinite(*memberLevelUplimit)) return "";
  const double limit = *memberLevelUplimit;
  // Values past what an integer holds are no growth limit; they keep their
  // own text rather than overflow the conversion.
  if (limit > 9.0e18 || limit < -9.0e18) return foundation::valueText(limit);
  const auto whole = static_cast<int64_t>(limit);
  if (whole <= 10000) return foundation::valueText(limit);
  char text[64];
  std::snprintf(text, sizeof text, "%.f万", static_cast<double>(whole) / 10000.0);
  return text;
}

void ZQRLevelModel::describe(model::ZQRModelMap& map) {
  model::ZQRNetworkModel::describe(map);
  map.beginClass();
  map.field("idStr", idStr, "id");
  map.field("isDelete", isDelete);
  map.field("memberIconUrl", memberIconUrl);
  map.field("memberLevel", memberLevel);
  map.field("memberLevelUplimit", memberLevelUplimit);
  map.field("memberTitle", memberTitle);
}

}  // namespace qf::mine
