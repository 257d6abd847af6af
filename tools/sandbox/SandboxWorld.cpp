/*
 * Holds the facts and values that earlier answers left behind and mirrors them in one JSON file.
 * The constructor loads the file, answered() changes the state and rewrites it, and the getters
 * hand out copies, with one mutex guarding both containers after construction.
 */
#include "tools/sandbox/SandboxWorld.h"

#include <nlohmann/json.hpp>

#include "platform/runtime/AtomicFile.h"
#include "platform/runtime/BoundedJson.h"

namespace qf::sandbox {

using nlohmann::json;

SandboxWorld::SandboxWorld(int folder, std::string name) : folder_(folder), name_(std::move(name)) {
  const auto text = platform::AtomicFile::readAt(folder_, name_);
  if (!text) return;
  // Unparsable text becomes null and so leaves the world empty, while within a valid object just
  // the entries of the wrong type are skipped.
  const json doc = platform::BoundedJson::parse(*text).value_or(json());
  if (!doc.is_object()) return;
  if (const auto facts = doc.find("facts"); facts != doc.end() && facts->is_array()) {
    for (const auto& fact : *facts)
      if (fact.is_string()) facts_.insert(fact.get<std::string>());
  }
  if (const auto values = doc.find("values"); values != doc.end() && values->is_object()) {
    for (const auto& [name, value] : values->items())
      if (value.is_string()) values_[name] = value.get<std::string>();
  }
}

std::set<std::string> SandboxWorld::facts() const {
  std::lock_guard lock(mutex_);
  return facts_;
}

std::map<std::string, std::string> SandboxWorld::values() const {
  std::lock_guard lock(mutex_);
  return values_;
}

void SandboxWorld::answered(const Route& route, const std::multimap<std::string, std::string>& params) {
  // Most of the work is avoided for a route that changes nothing: no lock and no file write.
  if (route.sets.empty() && route.keeps.empty()) return;
  std::lock_guard lock(mutex_);
  if (!route.sets.empty()) facts_.insert(route.sets);
  for (const auto& [name, parameter] : route.keeps) {
    // A parameter absent from the request leaves the value kept earlier in place.
    if (const auto it = params.find(parameter); it != params.end()) values_[name] = it->second;
  }
  save();
}

// Call with mutex_ held. It must not lock by itself, because std::mutex isn't recursive and
// answered() already owns it.
void SandboxWorld::save() const {
  json values = json::object();
  for (const auto& [name, value] : values_) values[name] = value;
  // A world not kept is only forgotten at the next start: the reply goes out all the same.
  platform::AtomicFile::writeAt(folder_, name_, json{{"facts", facts_}, {"values", values}}.dump(1) + "\n", 0600, false);
}

}  // namespace qf::sandbox
