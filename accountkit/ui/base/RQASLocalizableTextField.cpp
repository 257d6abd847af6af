/*
 * Swaps the placeholder key for its translation in place; an empty placeholder is not looked up.
 */
#include "accountkit/ui/base/RQASLocalizableTextField.h"

#include "accountkit/service/RQASResourceBundle.h"

namespace qf::accountkit::ui {

void RQASLocalizableTextField::awakeFromNib() {
  if (placeholder.empty()) return;
  placeholder = RQAS_kitText(placeholder);
}

}  // namespace qf::accountkit::ui
