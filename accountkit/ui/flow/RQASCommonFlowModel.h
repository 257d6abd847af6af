#pragma once

#include <optional>
#include <string>

namespace qf::accountkit::ui {

// The record the steps of one SMS login, registration or phone binding
// share; each step holds the same instance.
struct RQASCommonFlowModel {
  // 0 SMS login, 1 registration with a password, 2 phone binding.
  long bizType = 0;
  std::optional<std::string> phoneNumber;
  std::optional<std::string> pwd;
  std::optional<std::string> captchaString;
  std::optional<std::string> captchaId;
};

}  // namespace qf::accountkit::ui
