#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/ui/Button.h"

namespace qf::uikit {

// The standard navigation buttons. The action is attached (touch up inside) only when given.
std::shared_ptr<uikit::Button> newBackArrowNavButton(std::function<void(uikit::Control&)> action = nullptr);
std::shared_ptr<uikit::Button> newHelpButton(std::function<void(uikit::Control&)> action = nullptr);
std::shared_ptr<uikit::Button> newClearNavButtonWithTitle(const std::string& title,
                                                          std::function<void(uikit::Control&)> action = nullptr);

}  // namespace qf::uikit
