/*
 * Gathers views and named outlets into one load, which finishing moves out, so a builder serves
 * for a single layout.
 */
#include "accountkit/ui/base/RQASLayoutBuilder.h"

#include "platform/ui/Screen.h"

namespace qf::accountkit::ui {

// The screen's bounds are read once, here, so frames computed from width() start from the size at
// construction.
RQASLayoutBuilder::RQASLayoutBuilder() : root_(std::make_shared<uikit::View>(uikit::Screen::bounds())) {}

double RQASLayoutBuilder::width() const { return root_->bounds().size.width; }

void RQASLayoutBuilder::place(const std::string& name, const std::shared_ptr<uikit::View>& view,
                              const std::shared_ptr<uikit::View>& parent) {
  view->accessibilityIdentifier = name;
  (parent ? parent : root_)->addSubview(view);
  load_.connect(name, view);
}

uikit::LayoutLoad RQASLayoutBuilder::finish() {
  load_.topLevelObjects.insert(load_.topLevelObjects.begin(), root_);
  return std::move(load_);
}

}  // namespace qf::accountkit::ui
