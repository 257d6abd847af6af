#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace qf::cards {

// The values of one change-card request, collected page by page.
class ChangeCardParamModel {
 public:
  // Record ids of the card to replace and of the new card.
  std::optional<int64_t> oldCardId;
  std::optional<int64_t> changeCardId;
  std::optional<std::string> registerRegion;
  // The full number of the card to replace, as typed, without blanks.
  std::optional<std::string> originCardNo;
  std::optional<std::string> reason;
  // Photo page one: ID card held with the bank card; the bank card's front.
  std::optional<std::string> imgUrl_a;
  std::optional<std::string> imgUrl_b;
  // Photo page two: the ID card's front and back.
  std::optional<std::string> imgUrl_c;
  std::optional<std::string> imgUrl_d;

  bool pageOneOk() const;
  bool pageTwoOk() const;
};

}  // namespace qf::cards
