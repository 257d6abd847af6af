#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace qf::uikit {

// The most characters an alert, a title or a toast shows: far more than a
// screen holds, far less than what a hostile reply may send, which would
// otherwise be measured and laid out whole.
inline constexpr size_t kMaxShownCharacters = 4000;

// `text` cut after `maxCharacters` code points (never inside one), with "…"
// after a cut; only the kept prefix is looked at.
std::string shownText(std::string_view text, size_t maxCharacters = kMaxShownCharacters);

}  // namespace qf::uikit
