/*
 * Moves an object from one owner screen to the next by taking it off the old screen's list and
 * adding it to the new one's; binding needs a shared_ptr to hold it already.
 */
#include "accountkit/ui/base/RQASIBAssociator.h"

#include "accountkit/ui/base/RQASBaseViewController.h"

namespace qf::accountkit::ui {

void RQASIBAssociator::setOwner(const std::shared_ptr<RQASBaseViewController>& owner) {
  auto current = owner_.lock();
  // Setting the same owner again must not add a second entry to its list.
  if (current == owner) return;
  if (current) releaseLifetimeFromObject(*current);
  owner_ = owner;
  if (owner) bindLifetimeToObject(*owner);
}

void RQASIBAssociator::bindLifetimeToObject(RQASBaseViewController& object) { object.associate(shared_from_this()); }

void RQASIBAssociator::releaseLifetimeFromObject(RQASBaseViewController& object) { object.dissociate(this); }

}  // namespace qf::accountkit::ui
