/*
 * Gives models and nested JSON values their plain JSON form, rebuilding containers recursively and
 * copying the scalars inside them.
 */
#include "model/NSObjectDic.h"

namespace qf::model {

nlohmann::json dictionaryFromModel(const ZQRNetworkModel& model) { return model.dictionaryFromModel(); }

nlohmann::json idFromObject(const nlohmann::json& value) {
  if (value.is_array()) {
    if (value.empty()) return value;
    nlohmann::json out = nlohmann::json::array();
    for (const auto& element : value) {
      out.push_back((element.is_array() || element.is_object()) ? idFromObject(element) : element);
    }
    return out;
  }
  if (value.is_object()) {
    if (value.empty()) return value;
    nlohmann::json out = nlohmann::json::object();
    for (auto it = value.begin(); it != value.end(); ++it) {
      out[it.key()] = (it->is_array() || it->is_object()) ? idFromObject(*it) : *it;
    }
    return out;
  }
  // Reached only by a scalar passed in directly, since the loops recurse for containers alone: [1]
  // comes back as [1], but 1 gives null.
  return nullptr;
}

}  // namespace qf::model
