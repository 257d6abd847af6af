/*
 * Formats optional fen amounts for display: a missing amount gives the fallback text, any other
 * goes through moneyFormatPointChange as plain digits.
 */
#include "features/holdings/HoldingsText.h"

#include "network/NSStringCommon.h"

namespace qf::holdings {

std::string yuanText(const std::optional<int64_t>& fen, const std::string& absent) {
  if (!fen) return absent;
  return network::moneyFormatPointChange(std::to_string(*fen));
}

std::string yuanTextWithUnit(const std::optional<int64_t>& fen) { return yuanText(fen) + "元"; }

}  // namespace qf::holdings
