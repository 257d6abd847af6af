/*
 * Describes the base model's fields first, then six plain strings, each under a key spelled
 * exactly like its member.
 */
#include "features/mine/ZQRTeamInfo.h"

namespace qf::mine {

void ZQRTeamInfo::describe(model::ZQRModelMap& map) {
  model::ZQRNetworkModel::describe(map);
  map.beginClass();
  map.field("teamCode", teamCode);
  map.field("teamName", teamName);
  map.field("raiseRate", raiseRate);
  map.field("slogan", slogan);
  map.field("teamSurpportRate", teamSurpportRate);
  map.field("groupName", groupName);
}

}  // namespace qf::mine
