/*
 * Implements the action handle by locking the weak reference on each call. If the entry is gone,
 * getters return 0 or an empty string and setters drop the value.
 */
#include "tracker/OLV_Action.h"

namespace qf::tracker {

// The strong reference keeps the new action alive; with only the weak one it would expire before
// the caller got the wrapper.
std::shared_ptr<OLV_Action> OLV_Action::initAct(const std::string& name) {
  auto wrapper = std::make_shared<OLV_Action>();
  wrapper->mact_ = std::make_shared<Action>(name);
  wrapper->mpact_ = wrapper->mact_;
  return wrapper;
}

int64_t OLV_Action::getTime() const {
  auto a = mpact_.lock();
  return a ? a->timestamp : 0;
}

std::string OLV_Action::getAction() const {
  auto a = mpact_.lock();
  return a ? a->action : std::string();
}

void OLV_Action::setDes(const std::string& des) {
  if (auto a = mpact_.lock()) a->setDes(des);
}

std::string OLV_Action::getDes() const {
  auto a = mpact_.lock();
  return a ? a->des : std::string();
}

void OLV_Action::addProp(const std::string& key, const std::string& value) {
  if (auto a = mpact_.lock()) a->addProp(key, value);
}

}  // namespace qf::tracker
