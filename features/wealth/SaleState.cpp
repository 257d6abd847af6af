/*
 * Computes the sold share of an issue and words it, with separate threshold rules for cards and
 * list.
 */
#include "features/wealth/SaleState.h"

namespace qf::wealth {

float soldFraction(const std::optional<int64_t>& usableStock, const std::optional<int64_t>& totalStock) {
  const float total = static_cast<float>(totalStock.value_or(0));
  if (total == 0.0f) return 1.0f;
  const float usable = static_cast<float>(usableStock.value_or(0));
  return 1.0f - usable / total;
}

std::string wealthCardSaleText(float sold) {
  if (sold <= 0.3f) return "火热开抢";
  if (sold <= 0.8f) return "热卖中";
  if (sold < 1.0f) return "最后抢购";
  return "抢光了";
}

std::string fixedListSaleText(float sold) {
  // Widened, 0.8f is about 0.800000012, above 0.8: the list says "最后抢购", the cards "热卖中".
  const double d = sold;
  if (d <= 0.3) return "火热开抢";
  if (d <= 0.8) return "热卖中";
  if (d < 1) return "最后抢购";
  return "抢光了";
}

}  // namespace qf::wealth
