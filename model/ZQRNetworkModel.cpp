/*
 * Moves values between JSON objects and a model's fields, driven by one property table per class.
 * The first use of a class runs the virtual describe() to build its table, which then serves every
 * thread until the process ends. Mapping matches the table against the object in one sorted walk,
 * reads the values in declaration order and finishes with didMap(); the exact variant checks the
 * kinds first and then runs the same mapping. The reverse conversion and the filling of empty
 * texts touch only the most derived class's properties, picked out by level.
 */
#include "model/ZQRNetworkModel.h"

#include <array>
#include <cstddef>
#include <memory>
#include <mutex>
#include <shared_mutex>
#include <typeindex>
#include <typeinfo>
#include <unordered_map>
#include <vector>

#include "model/NSObjectDic.h"
#include "model/ZQRModelMap.h"
#include "platform/runtime/RunLoop.h"

namespace qf::model {

using nlohmann::json;

// Takes the level from 0 to 1, so the beginClass() of a direct subclass makes it 2. A subclass
// that skipped this call would shift the levels that dictionaryFromModel() and propertyNameList()
// compare.
void ZQRNetworkModel::describe(ZQRModelMap& map) { map.beginClass(); }

const ZQRModelMap& ZQRNetworkModel::propertyTable() const {
  // Never destroyed, so that a model mapped while the process exits still
  // finds its table.
  static auto* mutex = new std::shared_mutex;
  static auto* tables = new std::unordered_map<std::type_index, std::unique_ptr<const ZQRModelMap>>;
  // A list maps many models of a few classes in a row: the tables this
  // thread used last are found without the lock or hashing the class's
  // name. Tables are never dropped, so the pointers stay good.
  struct Recent {
    const std::type_info* type = nullptr;
    const ZQRModelMap* table = nullptr;
  };
  thread_local std::array<Recent, 4> recent{};
  thread_local std::size_t nextRecent = 0;
  const std::type_info& info = typeid(*this);
  for (const Recent& r : recent) {
    // Comparing addresses is enough here: if one type had two type_info objects, the miss would
    // only lead to the slower lookup below, which compares the types themselves.
    if (r.type == &info) return *r.table;
  }
  auto remember = [&](const ZQRModelMap& table) -> const ZQRModelMap& {
    // The four slots are refilled in turn, so a fifth class on this thread replaces the oldest
    // entry.
    recent[nextRecent++ % recent.size()] = {&info, &table};
    return table;
  };
  const std::type_index type(info);
  {
    std::shared_lock lock(*mutex);
    if (auto it = tables->find(type); it != tables->end()) return remember(*it->second);
  }
  // Taken outside the lock; when two threads race, both tables are alike and
  // the first one stays.
  auto map = std::make_unique<ZQRModelMap>(*this);
  // describe() only records where the fields lie; nothing is written here.
  const_cast<ZQRNetworkModel*>(this)->describe(*map);
  // try_emplace keeps a table another thread stored in the meantime; this thread's copy is then
  // freed and the stored one is returned and remembered.
  std::unique_lock lock(*mutex);
  return remember(*tables->try_emplace(type, std::move(map)).first->second);
}

// On a mapping error the fields read before it keep their new values and didMap() does not run, so
// a caller that gets false should not use the model as a whole. Exceptions from describe(), a
// reader or didMap() also end as false with their text in `error`.
bool ZQRNetworkModel::initWithDictionary(const json& dictionary, std::string* error) {
  if (!dictionary.is_object()) {
    if (error) *error = "the value to map is not an object";
    return false;
  }
  try {
    const ZQRModelMap& table = propertyTable();
    const auto& properties = table.properties();
    // Each property's value, found in one walk over the object's members in
    // their order, then read in the properties' own order.
    std::array<const json*, 32> nearby{};
    std::vector<const json*> many;
    const json** values = nearby.data();
    // Up to 32 properties use the array on the stack; from 33 on the vector takes over. Either way
    // each slot starts as nullptr, which means "no value".
    if (properties.size() > nearby.size()) {
      many.assign(properties.size(), nullptr);
      values = many.data();
    }
    const auto& members = dictionary.get_ref<const json::object_t&>();
    auto member = members.begin();
    // Both sequences are sorted by key, so `member` only moves forward. With members a, c and
    // first keys a, b, c, the step for b moves on to c and finds no match, and the step for c then
    // matches without moving.
    for (std::size_t index : table.byFirstKey()) {
      const ZQRModelMap::Property& property = properties[index];
      const std::string_view first = property.firstKey();
      while (member != members.end() && std::string_view(member->first) < first) ++member;
      // The remaining properties sort after the last member, so their slots stay nullptr and their
      // fields keep their defaults.
      if (member == members.end()) break;
      // `member` stays put on a mismatch and after a match, because the next property may want
      // this same key, as with the paths "a.x" and "a.y".
      if (member->first != first) continue;
      values[index] = property.hasRest() ? ZQRModelMap::lookup(member->second, property.rest()) : &member->second;
    }
    for (std::size_t index = 0; index < properties.size(); ++index) {
      const json* value = values[index];
      if (!value || value->is_null()) continue;
      const ZQRModelMap::Property& property = properties[index];
      if (!property.read(property.in(*this), *value, error)) return false;
    }
    didMap();
    return true;
  } catch (const std::exception& e) {
    if (error) *error = std::string("mapping failed: ") + e.what();
    return false;
  }
}

// The kinds are checked before any field is written, so a value of the wrong kind leaves the model
// untouched. Nested models and lists have kind Other and pass here; their readers map them with
// initWithDictionary(), without the exact check. A value that is no object goes straight on to
// initWithDictionary(), which reports it.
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
    // The result is keyed by property name, not by key path, so it need not have the shape of the
    // reply it was mapped from.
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
        // The return type is a variant, so the type returned here picks the alternative:
        // std::string for text, Date for dates, double for the rest.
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
    // fillEmptyText is unset for fields that cannot lack a value, and calling an empty
    // std::function throws, hence the test.
    if (property.level == map.level() && property.fillEmptyText) property.fillEmptyText(property.in(*this));
  }
}

std::optional<foundation::Date> ZQRNetworkModel::impl_dateString(std::string_view text) { return foundation::DateText::readModelDate(text); }

std::string ZQRNetworkModel::impl_date(foundation::Date date) { return foundation::DateText::writeModelDate(date); }

// Null gives none and a string is returned as it stands. Other values go through textOf(), and if
// that has no text the compact JSON is used, such as {"a":1}. The replace handler keeps invalid
// UTF-8 from throwing in dump().
std::optional<std::string> ZQRNetworkModel::impl_string(const json& value) {
  if (value.is_null()) return std::nullopt;
  if (value.is_string()) return value.get<std::string>();
  return ZQRModelMap::textOf(value).value_or(value.dump(-1, ' ', false, json::error_handler_t::replace));
}

// Only numbers and strings are considered: true, a list or null gives none.
std::optional<double> ZQRNetworkModel::impl_number(const json& value) {
  if (value.is_number()) return value.get<double>();
  if (value.is_string()) return ZQRModelMap::numberOf(value);
  return std::nullopt;
}

}  // namespace qf::model
