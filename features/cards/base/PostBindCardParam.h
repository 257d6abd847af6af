#pragma once

#include <string>

#include <nlohmann/json.hpp>

namespace qf::cards {

// What the bind and certify requests send about the card and its owner.
struct PostBindCardParam {
  std::string userName;
  std::string cardId;  // ID number
  std::string bankCardNo;
  std::string telephone;
  std::string messageCode;
  // Activity information; null when absent.
  nlohmann::json param;
};

}  // namespace qf::cards
