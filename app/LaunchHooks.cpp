/*
 * Keeps one process-wide registry of start-up steps, script commands and dump sections, filled by
 * the register functions and read through the getters. Each of these functions holds the
 * registry's mutex for its work, and the getters hand out copies, so a caller runs what it got
 * with no lock held. A registration made after a copy was taken shows only in the next one.
 */
#include "app/LaunchHooks.h"

#include <algorithm>
#include <map>
#include <mutex>

namespace qf::app {
namespace {

struct Registry {
  std::mutex mutex;
  std::vector<LaunchHooks::StartupStep> steps;
  std::map<std::string, LaunchHooks::ScriptCommand> commands;
  std::vector<LaunchHooks::DumpSection> sections;
};

// Function-local so that registrars in other files may run first.
Registry& registry() {
  static Registry r;
  return r;
}

// The sort is stable, so entries equal in order and name keep their registration sequence. 70 "b",
// 0 "z", 70 "a" comes out as 0 "z", 70 "a", 70 "b".
template <typename T>
void sortByOrderThenName(std::vector<T>& items) {
  std::stable_sort(items.begin(), items.end(), [](const T& a, const T& b) {
    return a.order != b.order ? a.order < b.order : a.name < b.name;
  });
}

}  // namespace

void LaunchHooks::registerStartupStep(int order, std::string name, StartupStepFn fn) {
  auto& r = registry();
  std::lock_guard lock(r.mutex);
  r.steps.push_back({order, std::move(name), std::move(fn)});
}

void LaunchHooks::registerScriptCommand(std::string name, std::string usage, ScriptCommandFn fn) {
  auto& r = registry();
  std::lock_guard lock(r.mutex);
  r.commands[name] = {name, std::move(usage), std::move(fn)};
}

void LaunchHooks::registerDumpSection(int order, std::string name, DumpSectionFn fn) {
  auto& r = registry();
  std::lock_guard lock(r.mutex);
  r.sections.push_back({order, std::move(name), std::move(fn)});
}

std::vector<LaunchHooks::StartupStep> LaunchHooks::startupSteps() {
  auto& r = registry();
  std::lock_guard lock(r.mutex);
  auto steps = r.steps;
  sortByOrderThenName(steps);
  return steps;
}

std::optional<LaunchHooks::ScriptCommand> LaunchHooks::scriptCommand(const std::string& name) {
  auto& r = registry();
  std::lock_guard lock(r.mutex);
  const auto it = r.commands.find(name);
  if (it == r.commands.end()) return std::nullopt;
  return it->second;
}

std::vector<LaunchHooks::ScriptCommand> LaunchHooks::scriptCommands() {
  auto& r = registry();
  std::lock_guard lock(r.mutex);
  std::vector<ScriptCommand> out;
  // The map iterates by key, so the commands come out in name order without a sort.
  for (const auto& [name, command] : r.commands) out.push_back(command);
  return out;
}

std::vector<LaunchHooks::DumpSection> LaunchHooks::dumpSections() {
  auto& r = registry();
  std::lock_guard lock(r.mutex);
  auto sections = r.sections;
  sortByOrderThenName(sections);
  return sections;
}

}  // namespace qf::app
