#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qf::mine::regular_text {

// The app's string-table text of the key.
std::string localized(std::string_view key);
// The key's format with its "%@" filled in order; "%%" reads "%".
std::string format(std::string_view key, const std::vector<std::string>& arguments);
// An amount in fen as a yuan text ("1,234.56"); `absent` for no amount.
std::string money(const std::optional<int64_t>& fen, const std::string& absent);

}  // namespace qf::mine::regular_text
