#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "foundation/DateText.h"

namespace qf::model {

class ZQRNetworkModel;

// The property table of one model class: which JSON key (or dotted key path)
// feeds which field, and how the value is converted. Models fill it in
// describe(); the mapping and the dictionary conversion both read it.
//
// The table is taken once per class, from whichever instance maps first, and
// serves every instance of that class after it: a property keeps where its
// field lies inside the model, not the field's address. So describe() binds
// only the model's own data members, and lists the same properties whatever
// the instance holds.
//
// Rules every model inherits: a JSON null or missing key leaves the field at
// its default, transformers included; keys without a property are ignored; a
// value that cannot be converted leaves the default; only a nested model or a
// list of models of the wrong kind is a mapping error.
class ZQRModelMap {
 public:
  // Reads a present, non-null value into the field. Returns false with
  // `error` for a mapping error.
  using Reader = std::function<bool(void* field, const nlohmann::json& value, std::string* error)>;
  using Writer = std::function<nlohmann::json(const void* field)>;

  // The declared type of a field, as far as type-driven defaults and the
  // exact mapping care.
  enum class Kind { Text, Number, Date, Truth, Other };

  struct Property {
    std::string name;
    std::string keyPath;
    int level = 0;
    // Where the field lies, in bytes from the model the table was taken from.
    std::ptrdiff_t offset = 0;
    Reader read;
    Writer write;
    Kind kind = Kind::Other;
    // Text fields that can hold no value: gives them the empty text.
    std::function<void(void* field)> fillEmptyText;
    // Where the key path's first key ends (its length when it has one key).
    std::size_t firstKeyEnd = 0;

    std::string_view firstKey() const { return std::string_view(keyPath).substr(0, firstKeyEnd); }
    // Whether the key path goes on after its first key, and what follows the dot.
    bool hasRest() const { return firstKeyEnd < keyPath.size(); }
    std::string_view rest() const { return std::string_view(keyPath).substr(firstKeyEnd + 1); }

    // This property's field in `model`, an instance of the table's class.
    void* in(ZQRNetworkModel& model) const { return reinterpret_cast<std::byte*>(&model) + offset; }
    const void* in(const ZQRNetworkModel& model) const {
      return reinterpret_cast<const std::byte*>(&model) + offset;
    }
  };

  // A table for `model`'s class; describe() fills it.
  explicit ZQRModelMap(const ZQRNetworkModel& model) : base_(reinterpret_cast<const std::byte*>(&model)) {}

  // Each class's describe() calls this first after its base's, so that the
  // properties of the most derived class can be told apart.
  void beginClass() { ++level_; }
  int level() const { return level_; }

  void field(std::string name, std::string& ref, std::string keyPath = {});
  void field(std::string name, std::optional<std::string>& ref, std::string keyPath = {});
  void field(std::string name, int64_t& ref, std::string keyPath = {});
  void field(std::string name, int& ref, std::string keyPath = {});
  void field(std::string name, double& ref, std::string keyPath = {});
  void field(std::string name, bool& ref, std::string keyPath = {});
  void field(std::string name, std::optional<int64_t>& ref, std::string keyPath = {});
  void field(std::string name, std::optional<double>& ref, std::string keyPath = {});
  void field(std::string name, nlohmann::json& ref, std::string keyPath = {});
  // Dates go through the shared date transformer.
  void date(std::string name, std::optional<foundation::Date>& ref, std::string keyPath = {});

  template <typename M>
  void model(std::string name, std::optional<M>& ref, std::string keyPath = {});
  template <typename M>
  void models(std::string name, std::optional<std::vector<M>>& ref, std::string keyPath = {});
  // Text-to-value table (the value-mapping transformer); unknown texts leave the default.
  template <typename T>
  void valueMap(std::string name, T& ref, std::map<std::string, T> table, std::string keyPath = {});
  // Any other conversion: `forward` gives no value when it cannot convert.
  template <typename T>
  void custom(std::string name, T& ref, std::function<std::optional<T>(const nlohmann::json&)> forward,
              std::function<nlohmann::json(const T&)> backward, std::string keyPath = {});

  // `field` is the member of the described model the property reads and writes.
  void add(std::string name, std::string keyPath, const void* field, Reader read, Writer write,
           Kind kind = Kind::Other);
  const std::vector<Property>& properties() const { return properties_; }
  // Indexes into properties(), ordered by first key as a JSON object orders
  // its keys (properties with the same first key in the order they were
  // added), so one walk over an object's members meets every property.
  const std::vector<std::size_t>& byFirstKey() const { return byFirstKey_; }

  // Conversions shared by the field kinds and by models' own transformers.
  static std::optional<std::string> textOf(const nlohmann::json& value);
  static std::optional<double> numberOf(const nlohmann::json& value);
  static std::optional<int64_t> integerOf(const nlohmann::json& value);
  static std::optional<bool> boolOf(const nlohmann::json& value);
  // Follows a dotted key path; nullptr when a step is missing or not an object.
  static const nlohmann::json* lookup(const nlohmann::json& object, std::string_view keyPath);

 private:
  const std::byte* base_;
  std::vector<Property> properties_;
  std::vector<std::size_t> byFirstKey_;
  int level_ = 0;
};

template <typename M>
void ZQRModelMap::model(std::string name, std::optional<M>& ref, std::string keyPath) {
  using Field = std::optional<M>;
  add(
      name, std::move(keyPath), &ref,
      [name](void* field, const nlohmann::json& value, std::string* error) {
        if (!value.is_object()) {
          if (error) *error = "\"" + name + "\" is not an object";
          return false;
        }
        M item;
        if (!item.initWithDictionary(value, error)) return false;
        *static_cast<Field*>(field) = std::move(item);
        return true;
      },
      [](const void* field) -> nlohmann::json {
        const auto& ref = *static_cast<const Field*>(field);
        return ref ? ref->dictionaryFromModel() : nlohmann::json(nullptr);
      });
}

template <typename M>
void ZQRModelMap::models(std::string name, std::optional<std::vector<M>>& ref, std::string keyPath) {
  using Field = std::optional<std::vector<M>>;
  add(
      name, std::move(keyPath), &ref,
      [name](void* field, const nlohmann::json& value, std::string* error) {
        if (!value.is_array()) {
          if (error) *error = "\"" + name + "\" is not an array";
          return false;
        }
        std::vector<M> items;
        items.reserve(value.size());
        for (const auto& element : value) {
          if (!element.is_object()) {
            if (error) *error = "an item of \"" + name + "\" is not an object";
            return false;
          }
          M item;
          if (!item.initWithDictionary(element, error)) return false;
          items.push_back(std::move(item));
        }
        *static_cast<Field*>(field) = std::move(items);
        return true;
      },
      [](const void* field) -> nlohmann::json {
        const auto& ref = *static_cast<const Field*>(field);
        if (!ref) return nullptr;
        nlohmann::json out = nlohmann::json::array();
        for (const auto& item : *ref) out.push_back(item.dictionaryFromModel());
        return out;
      });
}

template <typename T>
void ZQRModelMap::valueMap(std::string name, T& ref, std::map<std::string, T> table, std::string keyPath) {
  add(
      name, std::move(keyPath), &ref,
      [table](void* field, const nlohmann::json& value, std::string*) {
        if (value.is_string()) {
          if (auto it = table.find(value.get_ref<const std::string&>()); it != table.end()) {
            *static_cast<T*>(field) = it->second;
          }
        }
        return true;
      },
      [table](const void* field) -> nlohmann::json {
        for (const auto& [text, v] : table) {
          if (v == *static_cast<const T*>(field)) return text;
        }
        return nullptr;
      });
}

template <typename T>
void ZQRModelMap::custom(std::string name, T& ref, std::function<std::optional<T>(const nlohmann::json&)> forward,
                         std::function<nlohmann::json(const T&)> backward, std::string keyPath) {
  add(
      name, std::move(keyPath), &ref,
      [forward](void* field, const nlohmann::json& value, std::string*) {
        if (auto v = forward(value)) *static_cast<T*>(field) = std::move(*v);
        return true;
      },
      [backward](const void* field) -> nlohmann::json { return backward(*static_cast<const T*>(field)); });
}

}  // namespace qf::model
