/*
 * Climbs from a view through its superviews and returns the first next responder that is a view
 * controller; a null view gives null.
 */
#include "ui/categories/UIViewComment.h"

#include "platform/ui/View.h"
#include "platform/ui/ViewController.h"

namespace qf::uikit {

std::shared_ptr<uikit::ViewController> nearsetViewController(const std::shared_ptr<uikit::View>& view) {
  for (auto current = view; current; current = current->superview()) {
    if (auto controller = std::dynamic_pointer_cast<uikit::ViewController>(current->nextResponder())) return controller;
  }
  return nullptr;
}

}  // namespace qf::uikit
