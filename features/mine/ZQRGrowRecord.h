#pragma once

#include "features/mine/GrowVo.h"
#include "network/ZQRResponsePage.h"

namespace qf::mine {

// One page of growth records.
class ZQRGrowRecord : public network::ZQRResponsePage<GrowVo> {};

}  // namespace qf::mine
