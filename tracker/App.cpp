/*
 * Collects what one application run has to report: identity, properties and a list of actions.
 * Setters write through the shared property helpers, while login and logout also record an action.
 */
#include "tracker/App.h"

#include "tracker/KitTables.h"
#include "tracker/KitUtil.h"

namespace qf::tracker {

App::App(std::string appId) : id(std::move(appId)), runId(replaceAll(createUUID(), "-", "")), timestamp(getCurrentTimeMs()) {}

void App::setSignedUserId(const std::string& uid) {
  userId = uid;
  // An empty id counts as no signed-in user.
  userHolder = !uid.empty();
}

void App::setAppStore(int32_t index) {
  appstore = tables::appStore(index);
  storeHolder = true;
}

void App::setChannel(const std::string& channel) {
  if (!channel.empty()) props::putIfAbsent(props, "channel", channel);
}

void App::setStartFrom(const std::string& from) {
  if (!from.empty()) props::putIfAbsent(props, "startFrom", from);
}

void App::addPropwithStr(const std::string& key, const std::string& value) { props::putFree(props, key, value); }

void App::addPropwithEnum(int32_t keyIndex, const std::string& value) { props::putTable(props, keyIndex, value); }

void App::addStatswithStr(const std::string& key, const std::string& value) {
  // A reserved key is kept but marked: "k" is stored as "stats_k", or as "ERR:stats_k" when
  // reserved. The check is on the bare key, before the prefix.
  const std::string stored = tables::isReservedKey(key) ? "ERR:stats_" + key : "stats_" + key;
  props::putIfAbsent(props, stored, value);
}

void App::addStatswithEnum(int32_t keyIndex, const std::string& value) {
  props::putIfAbsent(props, "stats_" + tables::propertyKey(keyIndex), value);
}

void App::addAction(const std::string& name, const std::string& des) {
  auto action = std::make_shared<Action>(name);
  action->des = des;
  acts.push_back(std::move(action));
}

void App::login(const std::string& uid) {
  addAction("login", uid);
  setSignedUserId(uid);
}

void App::logout() {
  // Must come before the clearing below, since the action's description is the id of the user who
  // is leaving.
  addAction("logout", userId);
  userId.clear();
  userHolder = false;
}

}  // namespace qf::tracker
