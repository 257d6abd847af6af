#pragma once

#include "features/buy/models/ZQRProjectContracts.h"

namespace qf::holdings {

// One contract of a transferred holding: its title and web page.
class ZQRTransferSingleContractModel : public buy::ZQRProjectContracts {};

}  // namespace qf::holdings
