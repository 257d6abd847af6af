#pragma once

#include <memory>

#include "platform/ui/View.h"

namespace qf::uikit {

// The view's own size constraint for the dimension (no second item), if any.
std::shared_ptr<uikit::LayoutConstraint> al_constraintForDimension(const uikit::View& v,
                                                                    uikit::LayoutAttribute dimension);
// Reuses the view's own size constraint of the same relation (new constant),
// replaces one of another relation, or adds one; returns the one in force.
std::shared_ptr<uikit::LayoutConstraint> autoSetDimension(uikit::View& v, uikit::LayoutAttribute dimension,
                                                           double size,
                                                           uikit::LayoutRelation relation = uikit::LayoutRelation::Equal);
// Keeps only the view's own size constraints.
void autoRemoveSubviewsConstraint(uikit::View& v);

}  // namespace qf::uikit
