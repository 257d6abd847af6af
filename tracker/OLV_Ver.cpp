/*
 * Forwards version edits and reads to a Version reached through a weak pointer, locked anew by
 * each call; once the record is gone, setters do nothing and readers give an empty string, false
 * or a default Version.
 */
#include "tracker/OLV_Ver.h"

namespace qf::tracker {

// mpver_ is taken from mver_, so the record has to be made first.
OLV_Ver::OLV_Ver() : mver_(std::make_shared<Version>()), mpver_(mver_) {}

void OLV_Ver::setVersion(int32_t major, int32_t minor, int32_t patch) {
  if (auto v = mpver_.lock()) v->setVersion(major, minor, patch);
}

void OLV_Ver::setVersion(int32_t major, int32_t minor, int32_t patch, const std::string& build) {
  if (auto v = mpver_.lock()) v->setVersion(major, minor, patch, build);
}

void OLV_Ver::setVersion(const std::string& text) {
  if (auto v = mpver_.lock()) v->setVersion(text);
}

std::string OLV_Ver::toString() const {
  auto v = mpver_.lock();
  return v ? v->toString() : std::string();
}

bool OLV_Ver::hasRequiredFields() const {
  auto v = mpver_.lock();
  return v && v->hasRequiredFields();
}

Version OLV_Ver::snapshot() const {
  auto v = mpver_.lock();
  return v ? *v : Version{};
}

}  // namespace qf::tracker
