#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/ui/Button.h"

namespace qf::network {

// Disabled buttons show this colour.
inline uikit::Color disabledButtonColor() { return uikit::Color::rgb(182, 196, 206); }

// Title colours for normal and selected, the normal title and its system font size.
void setProperties(uikit::Button& button, uikit::Color color, uikit::Color selectedColor, const std::string& text,
                   double textSize);

// Solid background for normal (the colour) and disabled (the fixed grey),
// with corners of 5 unless the button already has its own.
void configBgImageWithColor(uikit::Button& button, uikit::Color color,
                            std::optional<std::string> title = std::nullopt);
void configBgImageWithColor(uikit::Button& button, uikit::Color color, std::optional<std::string> title,
                            unsigned state, bool corner);

// The standard navigation buttons. The action is attached (touch up inside) only when given.
std::shared_ptr<uikit::Button> newBackArrowNavButton(std::function<void(uikit::Control&)> action = nullptr);
std::shared_ptr<uikit::Button> newHelpButton(std::function<void(uikit::Control&)> action = nullptr);
std::shared_ptr<uikit::Button> newClearNavButtonWithTitle(const std::string& title,
                                                          std::function<void(uikit::Control&)> action = nullptr);

}  // namespace qf::network
