#pragma once

#include "features/home/client/ZQRMessageNewsRecommendModel.h"
#include "model/ZQRResponsePage.h"

namespace qf::home {

// One page of news of a category.
class ZQRMessageNewsListPageModel : public model::ZQRResponsePage<ZQRMessageNewsRecommendModel> {};

}  // namespace qf::home
