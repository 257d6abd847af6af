/*
 * Keeps at most one size constraint in play per dimension when sizes are set repeatedly, by
 * looking for an existing one before adding another, and can strip a view of its other
 * constraints.
 */
#include "ui/categories/UIViewAutoLayout.h"

namespace qf::uikit {

std::shared_ptr<uikit::LayoutConstraint> al_constraintForDimension(const uikit::View& v,
                                                                    uikit::LayoutAttribute dimension) {
  for (const auto& constraint : v.constraints()) {
    if (!constraint->hasSecondItem() && constraint->firstAttribute() == dimension) return constraint;
  }
  return nullptr;
}

std::shared_ptr<uikit::LayoutConstraint> autoSetDimension(uikit::View& v, uikit::LayoutAttribute dimension,
                                                           double size, uikit::LayoutRelation relation) {
  // Otherwise constraints derived from the view's frame could conflict with the size set here.
  v.translatesAutoresizingMaskIntoConstraints = false;
  if (auto existing = al_constraintForDimension(v, dimension)) {
    if (existing->relation() == relation) {
      existing->setConstant(size);
      v.layoutIfNeeded();
      return existing;
    }
    // The old constraint goes before the new one is made, so two relations never compete for the
    // same dimension.
    existing->deactivate();
    v.removeConstraint(existing);
  }
  return v.setDimension(dimension, size, relation);
}

void autoRemoveSubviewsConstraint(uikit::View& v) {
  // Collected first, so the constraint list is not changed while it is being walked.
  std::vector<std::shared_ptr<uikit::LayoutConstraint>> foreign;
  for (const auto& constraint : v.constraints()) {
    if (constraint->hasSecondItem() || constraint->firstItem().get() != &v) foreign.push_back(constraint);
  }
  v.removeConstraints(foreign);
}

}  // namespace qf::uikit
