/*
 * Builds constraints and moves them on and off the view that hosts them. Making one just records
 * its items and numbers; activation then picks the host, and deactivation takes the constraint off
 * whichever host is recorded. Changing the constant, activating and deactivating belong on the
 * main queue.
 */
#include "platform/ui/LayoutConstraint.h"

#include "platform/ui/View.h"

namespace qf::uikit {

std::shared_ptr<LayoutConstraint> LayoutConstraint::make(const std::shared_ptr<View>& first,
                                                         LayoutAttribute firstAttribute, LayoutRelation relation,
                                                         const std::shared_ptr<View>& second,
                                                         LayoutAttribute secondAttribute, double multiplier,
                                                         double constant) {
  auto c = std::shared_ptr<LayoutConstraint>(new LayoutConstraint());
  c->first_ = first;
  c->firstAttribute_ = firstAttribute;
  c->relation_ = relation;
  c->second_ = second;
  // Kept apart from the weak pointer, so that a second item that has died can be told from one
  // that was never given; activate refuses the first case and accepts the other.
  c->hasSecond_ = second != nullptr;
  c->secondAttribute_ = second ? secondAttribute : LayoutAttribute::NotAnAttribute;
  c->multiplier_ = multiplier;
  c->constant_ = constant;
  return c;
}

std::shared_ptr<LayoutConstraint> LayoutConstraint::size(const std::shared_ptr<View>& view, LayoutAttribute dimension,
                                                         double constant, LayoutRelation relation) {
  return make(view, dimension, relation, nullptr, LayoutAttribute::NotAnAttribute, 0, constant);
}

void LayoutConstraint::setConstant(double c) {
  assertMainThread("LayoutConstraint::setConstant");
  constant_ = c;
  // The host and the first item's superview can be different views (a size constraint is hosted by
  // the item itself), so both are marked for layout.
  if (auto v = installedOn_.lock()) v->setNeedsLayout();
  markPlacedView();
}

void LayoutConstraint::markPlacedView() const {
  // The first item is placed by its superview's layout.
  if (auto first = first_.lock()) {
    if (auto parent = first->superview()) parent->setNeedsLayout();
  }
}

bool LayoutConstraint::activate() {
  assertMainThread("LayoutConstraint::activate");
  auto first = first_.lock();
  if (!first) return false;
  std::shared_ptr<View> host = first;
  if (hasSecond_) {
    auto second = second_.lock();
    if (!second) return false;
    // The ancestor is looked up at activation, so both items must already be in the same view tree
    // by then.
    host = View::nearestCommonAncestor(first, second);
    if (!host) return false;
  }
  host->addConstraint(shared_from_this());
  return true;
}

void LayoutConstraint::deactivate() {
  assertMainThread("LayoutConstraint::deactivate");
  if (auto v = installedOn_.lock()) v->removeConstraint(shared_from_this());
}

}  // namespace qf::uikit
