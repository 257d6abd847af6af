#pragma once

#include <memory>

namespace qf::cards {

// The two flags of the logged-in user that the card pages' result overlay
// needs. The user session lives above this folder; the launcher installs it,
// and without it both flags read NO.
struct CardUserFlags {
  virtual ~CardUserFlags() = default;
  virtual bool hasTradePassword() const { return false; }
  virtual bool isRiskTested() const { return false; }
};

// None puts the default back.
void setCardUserFlags(std::shared_ptr<CardUserFlags> flags);
// Held by the caller for the length of its reads, so a swap meanwhile is safe.
std::shared_ptr<CardUserFlags> cardUserFlags();

}  // namespace qf::cards
