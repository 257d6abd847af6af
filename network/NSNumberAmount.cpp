/*
 * Writes a JSON number of fen as yuan text by way of numberStringValue and the string formatters;
 * a value that is no number reaches them as an empty text.
 */
#include "network/NSNumberAmount.h"

#include "network/NSNumberCommon.h"
#include "network/NSStringCommon.h"

namespace qf::network {

std::string getAmoutYuan(const nlohmann::json& fen) { return moneyFormatYuanChange(numberStringValue(fen)); }

std::string getAmoutWithYuan(const nlohmann::json& fen) { return getAmoutYuan(fen) + "元"; }

std::string getMoneyFormatPointChangeYuan(const nlohmann::json& fen) {
  return moneyFormatPointChange(numberStringValue(fen)) + "元";
}

std::string getAmoutWithWan(const nlohmann::json& fen) { return moneyFormatWanChange(numberStringValue(fen)); }

}  // namespace qf::network
