#pragma once

#include "features/home/client/ZQRMessageNewsRecommendModel.h"
#include "network/ZQRResponsePage.h"

namespace qf::home {

// One page of news of a category.
class ZQRMessageNewsListPageModel : public network::ZQRResponsePage<ZQRMessageNewsRecommendModel> {};

}  // namespace qf::home
