#pragma once

#include "features/buy/models/ZQRProjectContracts.h"

namespace qf::holdings {

// A contract the buyer of a claim agrees to: its title and web page.
class ZQRTransferContactModel : public buy::ZQRProjectContracts {};

}  // namespace qf::holdings
