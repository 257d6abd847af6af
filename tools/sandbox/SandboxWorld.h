#pragma once

#include <map>
#include <mutex>
#include <set>
#include <string>

#include "tools/sandbox/SandboxRoutes.h"

namespace qf::sandbox {

// What the sandbox's backend has been told, so that later replies follow:
// facts an answer made true (the user passed the staff check) and values a
// request carried (the amount of the order just placed). Kept in a file of
// the state folder, so the next start of the same sandbox knows them too.
class SandboxWorld {
 public:
  // Reads what an earlier run kept in the file `name` of the open folder
  // `folder`, which it keeps writing there; a missing or unreadable file is
  // a fresh world. The folder stays open as long as the world.
  SandboxWorld(int folder, std::string name);

  std::set<std::string> facts() const;
  std::map<std::string, std::string> values() const;
  // Takes in what answering `route` to a request with those parameters
  // changes, and keeps it.
  void answered(const Route& route, const std::multimap<std::string, std::string>& params);

 private:
  void save() const;

  int folder_;
  std::string name_;
  mutable std::mutex mutex_;
  std::set<std::string> facts_;
  std::map<std::string, std::string> values_;
};

}  // namespace qf::sandbox
