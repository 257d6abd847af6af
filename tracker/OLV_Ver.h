#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "tracker/Version.h"

namespace qf::tracker {

// Handle on a Version. A fresh wrapper owns its record; one handed out by an
// app record is a live view that holds the app's version weakly, so it turns
// into a wrapper with no record once the app is gone.
class OLV_Ver {
 public:
  OLV_Ver();

  void setVersion(int32_t major, int32_t minor, int32_t patch);
  void setVersion(int32_t major, int32_t minor, int32_t patch, const std::string& build);
  void setVersion(const std::string& text);
  std::string toString() const;
  bool hasRequiredFields() const;

  std::shared_ptr<Version> mpver() const { return mpver_.lock(); }
  void setMpver(std::weak_ptr<Version> record) { mpver_ = std::move(record); }

  // The designated record, or a default version when there is none.
  Version snapshot() const;

 private:
  std::shared_ptr<Version> mver_;
  std::weak_ptr<Version> mpver_;
};

}  // namespace qf::tracker
