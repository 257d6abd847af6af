#pragma once

// Flags of a product-properties text, counted from its right end (flag 1 is
// the last character).

#include <string_view>

namespace qf::foundation {

bool getIndex(std::string_view text, int flag);
bool isNewUser(std::string_view text);
bool isStaff(std::string_view text);
bool isTransfer(std::string_view text);
bool isNewCurrent(std::string_view text);

}  // namespace qf::foundation
