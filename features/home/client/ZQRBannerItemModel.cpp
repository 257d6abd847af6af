#include "features/home/client/ZQRBannerItemModel.h"

namespace qf::home {

std::shared_ptr<ZQRBannerItemModel> ZQRBannerItemModel::modelWithPic(std::string pic, std::string nativeUrl,
                                                                     std::string httpUrl, std::string title,
                                                                     std::string subtitle, std::string require) {
  auto model = std::make_shared<ZQRBannerItemModel>();
  model->pic = std::move(pic);
  model->nativeUrl = std::move(nativeUrl);
  model->httpUrl = std::move(httpUrl);
  model->title = std::move(title);
  model->subtitle = std::move(subtitle);
  model->require = std::move(require);
  return model;
}

void ZQRBannerItemModel::describe(network::ZQRModelMap& map) {
  ZQRNetworkModel::describe(map);
  map.beginClass();
  map.field("pic", pic);
  map.field("nativeUrl", nativeUrl);
  map.field("httpUrl", httpUrl);
  map.field("title", title);
  map.field("subtitle", subtitle);
  map.field("require", require);
}

}  // namespace qf::home
