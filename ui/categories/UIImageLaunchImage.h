#pragma once

#include <memory>

#include "platform/ui/Image.h"

namespace qf::uikit {

// The launch image for the screen in that orientation, from "UILaunchImages"; none without a match.
std::shared_ptr<uikit::Image> imageLaunchImageForOrientation(bool landscape);

}  // namespace qf::uikit
