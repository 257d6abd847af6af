#include "model/ZQRNetworkModel.h"

#include <memory>
#include <mutex>
#include <shared_mutex>
#include <typeindex>
#include <unordered_map>

#include "model/NSObjectDic.h"
#include "model/ZQRModelMap.h"
#include "platform/runtime/RunLoop.h"

namespace qf::model {

using nlohmann::json;

void ZQRNetworkModel::describe(ZQRModelMap& map) { map.beginClass(); }

const ZQRModelMap& ZQRNetworkModel::propertyTable() const {
  // Never destroyed, so that a model mapped while the process exits still
  // finds its table.
  static auto* mutex = new std::shared_mutex;
  static auto* tables = new std::unordered_map<std::type_index, std::unique_ptr<const ZQRModelMap>>;
  const std::type_index type(typeid(*this));
  {
    std::shared_lock lock(*mutex);
    if (auto it = tables->find(type); it != tables->end()) return *it->second;
  }
  // Taken outside the lock; when two threads race, both tables are alike and
  // the first one stays.
  auto map = std::make_unique<ZQRModelMap>(*this);
  // describe() only records where the fields lie; nothing is written here.
  const_cast<ZQRNetworkModel*>(this)->describe(*map);
  std::unique_lock lock(*mutex);
  return *tables->try_emplace(type, std::move(map)).first->second;
}

bool ZQRNetworkModel::initWithDictionary(const json& dictionary, std::string* error) {
  if (!dictionary.is_object()) {
    if (error) *error = "the value to map is not an object";
    return false;
  }
  try {
    for (const auto& property : propertyTable().properties()) {
      const json* value = ZQRModelMap::lookup(dictionary, property.keyPath);
      if (!value || value->is_null()) continue;
      if (!property.read(property.in(*this), *value, error)) return false;
    }
    didMap();
    return true;
  } catch (const std::exception& e) {
    if (error) *error = std::string("mapping failed: ") + e.what();
    return false;
  }
}

bool ZQRNetworkModel::initWithDictionaryExactly(const json& dictionary, std::string* error) {
  if (dictionary.is_object()) {
    for (const auto& property : propertyTable().properties()) {
      const json* value = ZQRModelMap::lookup(dictionary, property.keyPath);
      if (!value || value->is_null()) continue;
      const char* wanted = nullptr;
      switch (property.kind) {
        case ZQRModelMap::Kind::Text:
          if (!ZQRModelMap::textOf(*value)) wanted = "a text";
          break;
        case ZQRModelMap::Kind::Number:
          if (!ZQRModelMap::numberOf(*value)) wanted = "a number";
          break;
        case ZQRModelMap::Kind::Date:
          if (!value->is_string()) wanted = "a date text";
          break;
        case ZQRModelMap::Kind::Truth:
          if (!ZQRModelMap::boolOf(*value)) wanted = "a truth value";
          break;
        case ZQRModelMap::Kind::Other:
          break;
      }
      if (wanted) {
        if (error) *error = "\"" + property.keyPath + "\" is not " + wanted;
        return false;
      }
    }
  }
  return initWithDictionary(dictionary, error);
}

json ZQRNetworkModel::dictionaryFromModel() const {
  const ZQRModelMap& map = propertyTable();
  json out = json::object();
  for (const auto& property : map.properties()) {
    if (property.level != map.level()) continue;
    json value = property.write(property.in(*this));
    out[property.name] = (value.is_array() || value.is_object()) ? idFromObject(value) : value;
  }
  return out;
}

ZQRNetworkModel::VarDefault ZQRNetworkModel::getVarType(std::string_view propertyName) const {
  const auto& properties = propertyTable().properties();
  // The most derived declaration of a name wins.
  for (auto it = properties.rbegin(); it != properties.rend(); ++it) {
    const auto& property = *it;
    if (property.name != propertyName) continue;
    switch (property.kind) {
      case ZQRModelMap::Kind::Text:
        return std::string();
      case ZQRModelMap::Kind::Date:
        return platform::RunLoop::main().wallNow();
      case ZQRModelMap::Kind::Number:
      case ZQRModelMap::Kind::Truth:
      case ZQRModelMap::Kind::Other:
        return 0.0;
    }
  }
  return 0.0;
}

void ZQRNetworkModel::propertyNameList() {
  const ZQRModelMap& map = propertyTable();
  for (const auto& property : map.properties()) {
    if (property.level == map.level() && property.fillEmptyText) property.fillEmptyText(property.in(*this));
  }
}

std::optional<foundation::Date> ZQRNetworkModel::impl_dateString(std::string_view text) { return foundation::DateText::readModelDate(text); }

std::string ZQRNetworkModel::impl_date(foundation::Date date) { return foundation::DateText::writeModelDate(date); }

std::optional<std::string> ZQRNetworkModel::impl_string(const json& value) {
  if (value.is_null()) return std::nullopt;
  if (value.is_string()) return value.get<std::string>();
  return ZQRModelMap::textOf(value).value_or(value.dump(-1, ' ', false, json::error_handler_t::replace));
}

std::optional<double> ZQRNetworkModel::impl_number(const json& value) {
  if (value.is_number()) return value.get<double>();
  if (value.is_string()) return ZQRModelMap::numberOf(value);
  return std::nullopt;
}

}  // namespace qf::model
