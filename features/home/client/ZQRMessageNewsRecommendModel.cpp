/*
 * Binds the article's members to their JSON keys, after the base model has described its own.
 */
#include "features/home/client/ZQRMessageNewsRecommendModel.h"

namespace qf::home {

void ZQRMessageNewsRecommendModel::describe(model::ZQRModelMap& map) {
  ZQRNetworkModel::describe(map);
  map.beginClass();
  // Key and member names differ here; the fields below share one name.
  map.field("id", identifier);
  map.field("title", title);
  map.field("titlePic", titlePic);
  map.field("categoriesId", categoriesId);
  map.field("categoriesName", categoriesName);
  map.field("keywords", keywords);
  map.field("brief", brief);
  map.field("url", url);
  // A date goes through its own mapping call, not through `field`.
  map.date("createTime", createTime);
  map.field("createUserId", createUserId);
  map.field("createUserName", createUserName);
}

}  // namespace qf::home
