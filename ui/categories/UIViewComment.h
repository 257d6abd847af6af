#pragma once

#include <memory>

namespace qf::uikit {
class View;
class ViewController;

// The controller whose view is this view or its nearest ancestor; none when
// the view belongs to no controller.
std::shared_ptr<uikit::ViewController> nearsetViewController(const std::shared_ptr<uikit::View>& view);

}  // namespace qf::uikit
