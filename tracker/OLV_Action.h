#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "tracker/Action.h"

namespace qf::tracker {

// Handle on an Action. The wrappers that records hand out hold their entry
// weakly: after a report has taken the entry, or the record is gone, the
// wrapper has no record and does nothing.
class OLV_Action {
 public:
  // A wrapper with no record.
  OLV_Action() = default;
  // A wrapper over its own action, stamped now.
  static std::shared_ptr<OLV_Action> initAct(const std::string& name);

  int64_t getTime() const;
  std::string getAction() const;
  void setDes(const std::string& des);
  std::string getDes() const;
  void addProp(const std::string& key, const std::string& value);

  std::shared_ptr<Action> mpact() const { return mpact_.lock(); }
  void setMpact(std::weak_ptr<Action> record) { mpact_ = std::move(record); }

 private:
  std::shared_ptr<Action> mact_;
  std::weak_ptr<Action> mpact_;
};

}  // namespace qf::tracker
