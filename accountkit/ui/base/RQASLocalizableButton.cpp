/*
 * Translates the title of each listed button state in place; a state with no title or an empty one
 * is skipped.
 */
#include "accountkit/ui/base/RQASLocalizableButton.h"

#include "accountkit/service/RQASResourceBundle.h"

namespace qf::accountkit::ui {

void RQASLocalizableButton::awakeFromNib() {
  for (unsigned state : {uikit::Normal, uikit::Selected, uikit::Highlighted, uikit::Disabled}) {
    auto title = titleForState(state);
    if (!title || title->empty()) continue;
    setTitle(RQAS_kitText(*title), state);
  }
}

}  // namespace qf::accountkit::ui
