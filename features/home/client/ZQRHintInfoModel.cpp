/*
 * Maps a hint's texts and its two link forms by key, after the base class's own mapping.
 */
#include "features/home/client/ZQRHintInfoModel.h"

namespace qf::home {

void ZQRHintInfoModel::describe(model::ZQRModelMap& map) {
  ZQRNetworkModel::describe(map);
  map.beginClass();
  map.field("leftHint", leftHint);
  map.field("rightHint", rightHint);
  map.field("title", title);
  map.field("httpUrl", httpUrl);
  map.field("nativeUrl", nativeUrl);
}

}  // namespace qf::home
