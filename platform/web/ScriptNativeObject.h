#pragma once

#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace qf::uikit {

// A native object a legacy page reaches as a script global: each of its
// methods is a function of the global. Calls arrive on the thread that runs
// the page's script, with the arguments as a JSON array; throwing
// platform::script::PageScriptError makes the call throw in the page.
class ScriptNativeObject {
 public:
  virtual ~ScriptNativeObject() = default;
  virtual std::vector<std::string> scriptMethods() const = 0;
  virtual std::optional<nlohmann::json> callFromScript(const std::string& method, const nlohmann::json& arguments) = 0;
};

}  // namespace qf::uikit
