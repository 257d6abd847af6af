/*
 * Maps the experience-money account and turns its fen amounts into display text. The amounts stay
 * optional integers in the model and are formatted anew on each getter call.
 */
#include "features/wealth/models/ZQRExperienceModel.h"

#include "network/NSStringCommon.h"

namespace qf::wealth {

namespace {

// The formatter takes text, so the number is converted first: 10000 fen goes in as "10000" and
// comes out as "100". An absent amount skips the formatter.
std::string trimmedYuan(const std::optional<int64_t>& fen) {
  return fen ? network::fenToYuanTrim(std::to_string(*fen)) : "0";
}

}  // namespace

void ZQRExperienceModel::describe(model::ZQRModelMap& map) {
  ZQRNetworkModel::describe(map);
  map.beginClass();
  map.field("projectName", projectName);
  map.field("status", status);
  map.field("totalEarn", totalEarn);
  map.field("hadMoney", hadMoney);
  map.field("usedMoney", usedMoney);
  map.field("prefMoney", prefMoney);
  map.field("endDate", endDate);
  map.field("orderStatus", orderStatus);
  map.field("projectCode", projectCode);
  map.field("venderCode", venderCode);
}

std::string ZQRExperienceModel::getTotalEarn() const {
  return totalEarn ? network::moneyFormatPointChange(std::to_string(*totalEarn)) : "0.00";
}

std::string ZQRExperienceModel::getHadMoney() const { return trimmedYuan(hadMoney); }
std::string ZQRExperienceModel::getUsedMoney() const { return trimmedYuan(usedMoney); }
// Reads prefMoney; the getter's name is spelled differently.
std::string ZQRExperienceModel::getPrfMoney() const { return trimmedYuan(prefMoney); }

}  // namespace qf::wealth
