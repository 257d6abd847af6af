#pragma once

#include <string>

namespace qf::accountkit::ui {

// "客服电话: " and the kit's hotline number (the `accountKitHotline` setting).
std::string RQAS_kitHotlineLine();
// Offers the call to the hotline through a "tel:" address.
void RQAS_callKitHotline();

}  // namespace qf::accountkit::ui
