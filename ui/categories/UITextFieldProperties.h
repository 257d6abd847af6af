#pragma once

#include <optional>
#include <string>

#include "platform/ui/TextField.h"

namespace qf::uikit {

// One-call text-field set-up (a clear background unless one is given).
void setProperties(uikit::TextField& field, double size, uikit::Color textColor, uikit::TextAlignment alignment,
                   uikit::TextField::ViewMode clearButtonMode, uikit::ReturnKeyType returnKey,
                   const std::string& placeholder, std::optional<uikit::Color> backgroundColor = uikit::Color::clear());

}  // namespace qf::uikit
