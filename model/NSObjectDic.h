#pragma once

#include <nlohmann/json.hpp>

#include "model/ZQRNetworkModel.h"

namespace qf::model {

// A model's own properties as a plain dictionary (none -> null, nested
// models as dictionaries, dates as model date text).
nlohmann::json dictionaryFromModel(const ZQRNetworkModel& model);

// The plain form of a value: arrays and dictionaries converted element by
// element (an empty one given back as it is); anything else is null.
nlohmann::json idFromObject(const nlohmann::json& value);

}  // namespace qf::model
