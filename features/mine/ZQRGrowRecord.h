#pragma once

#include "features/mine/GrowVo.h"
#include "model/ZQRResponsePage.h"

namespace qf::mine {

// One page of growth records.
class ZQRGrowRecord : public model::ZQRResponsePage<GrowVo> {};

}  // namespace qf::mine
