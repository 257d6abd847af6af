#pragma once

#include <optional>
#include <string>

#include "platform/ui/Geometry.h"

namespace qf::uikit {

// The frame the screen dump gives the label showing exactly `text` on a
// navigation bar (in the bar's coordinates), as a person sees the title.
std::optional<Rect> titleFrameOnBar(const std::string& text);

}  // namespace qf::uikit
