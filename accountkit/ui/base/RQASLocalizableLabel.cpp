/*
 * Replaces the key with its translation, so a second run would look up the translation itself.
 */
#include "accountkit/ui/base/RQASLocalizableLabel.h"

#include "accountkit/service/RQASResourceBundle.h"

namespace qf::accountkit::ui {

void RQASLocalizableLabel::awakeFromNib() {
  if (text().empty()) return;
  setText(RQAS_kitText(text()));
}

}  // namespace qf::accountkit::ui
