#include "accountkit/ui/profile/RQASProfileFields.h"

#include "accountkit/service/RQASResourceBundle.h"

namespace qf::accountkit::ui {

std::string RQASProfileFields::genderCode(uint64_t gender) {
  if (gender == 1) return "1";
  if (gender == 2) return "2";
  return "0";
}

std::string RQASProfileFields::genderCodeForLabel(const std::string& label) {
  if (label == RQAS_kitText("男")) return "1";
  if (label == RQAS_kitText("女")) return "2";
  return "0";
}

std::optional<std::string> RQASProfileFields::genderText(uint64_t gender) {
  if (gender == 1) return RQAS_kitText("男");
  if (gender == 2) return RQAS_kitText("女");
  if (gender == 0) return RQAS_kitText("未填写");
  return std::nullopt;
}

}  // namespace qf::accountkit::ui
