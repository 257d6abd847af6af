#pragma once

#include "features/cards/base/CardUserFlags.h"

namespace qf::cards::test {

// The user's flags as a test sets them.
struct CardUserFlagsDouble : CardUserFlags {
  bool hasTradePassword() const override { return tradePassword; }
  bool isRiskTested() const override { return riskTested; }
  bool tradePassword = false;
  bool riskTested = false;
};

}  // namespace qf::cards::test
