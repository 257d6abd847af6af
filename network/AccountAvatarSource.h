#pragma once

#include <memory>
#include <string>

namespace qf::network {

// The current account's 200-pixel avatar address, as the account kit knows it.
struct AccountAvatarSource {
  virtual ~AccountAvatarSource() = default;
  // Empty when no user is logged in.
  virtual std::string avatar200() const { return {}; }
};

void setAccountAvatarSource(std::shared_ptr<AccountAvatarSource> source);
AccountAvatarSource& accountAvatarSource();

}  // namespace qf::network
