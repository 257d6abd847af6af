#pragma once

#include <memory>

namespace qf::accountkit::ui {

class RQASBaseViewController;

// An object of a kit layout that lives exactly as long as its owner screen:
// the owner keeps it, the associator knows the owner weakly.
class RQASIBAssociator : public std::enable_shared_from_this<RQASIBAssociator> {
 public:
  virtual ~RQASIBAssociator() = default;

  std::shared_ptr<RQASBaseViewController> owner() const { return owner_.lock(); }
  // A different owner: the old one lets go, the new one keeps this object.
  void setOwner(const std::shared_ptr<RQASBaseViewController>& owner);

  void bindLifetimeToObject(RQASBaseViewController& object);
  void releaseLifetimeFromObject(RQASBaseViewController& object);

 private:
  std::weak_ptr<RQASBaseViewController> owner_;
};

}  // namespace qf::accountkit::ui
