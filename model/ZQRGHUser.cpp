/*
 * Ties a user's JSON to its fields; created_at is the one key that differs from its property name
 * and is read as a date.
 */
#include "model/ZQRGHUser.h"

namespace qf::model {

void ZQRGHUser::describe(ZQRModelMap& map) {
  ZQRNetworkModel::describe(map);
  map.beginClass();
  map.field("name", name);
  map.date("createdAt", createdAt, "created_at");
  map.field("meUser", meUser);
}

std::shared_ptr<ZQRGHUser> ZQRGHUser::modelByTest() {
  auto model = std::make_shared<ZQRGHUser>();
  model->initWithDictionary({{"name", "sample"}, {"created_at", "2017-03-05 08:00:00"}, {"meUser", true}});
  return model;
}

}  // namespace qf::model
