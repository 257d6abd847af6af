#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "network/DateText.h"

namespace qf::network {

class ZQRNetworkModel;

// The property table of one model instance: which JSON key (or dotted key
// path) feeds which field, and how the value is converted. Models fill it in
// describe(); the mapping and the dictionary conversion both read it.
//
// Rules every model inherits: a JSON null or missing key leaves the field at
// its default, transformers included; keys without a property are ignored; a
// value that cannot be converted leaves the default; only a nested model or a
// list of models of the wrong kind is a mapping error.
class ZQRModelMap {
 public:
  // Reads a present, non-null value. Returns false with `error` for a mapping error.
  using Reader = std::function<bool(const nlohmann::json& value, std::string* error)>;
  using Writer = std::function<nlohmann::json()>;

  // The declared type of a field, as far as type-driven defaults care.
  enum class Kind { Text, Number, Date, Other };

  struct Property {
    std::string name;
    std::string keyPath;
    int level = 0;
    Reader read;
    Writer write;
    Kind kind = Kind::Other;
    // Text fields that can hold no value: gives them the empty text.
    std::function<void()> fillEmptyText;
  };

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
  void date(std::string name, std::optional<Date>& ref, std::string keyPath = {});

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

  void add(std::string name, std::string keyPath, Reader read, Writer write, Kind kind = Kind::Other);
  const std::vector<Property>& properties() const { return properties_; }

  // Conversions shared by the field kinds and by models' own transformers.
  static std::optional<std::string> textOf(const nlohmann::json& value);
  static std::optional<double> numberOf(const nlohmann::json& value);
  static std::optional<int64_t> integerOf(const nlohmann::json& value);
  static std::optional<bool> boolOf(const nlohmann::json& value);
  // Follows a dotted key path; nullptr when a step is missing or not an object.
  static const nlohmann::json* lookup(const nlohmann::json& object, std::string_view keyPath);

 private:
  std::vector<Property> properties_;
  int level_ = 0;
};

template <typename M>
void ZQRModelMap::model(std::string name, std::optional<M>& ref, std::string keyPath) {
  add(
      name, std::move(keyPath),
      [&ref, name](const nlohmann::json& value, std::string* error) {
        if (!value.is_object()) {
          if (error) *error = "\"" + name + "\" is not an object";
          return false;
        }
        M item;
        if (!item.initWithDictionary(value, error)) return false;
        ref = std::move(item);
        return true;
      },
      [&ref]() -> nlohmann::json { return ref ? ref->dictionaryFromModel() : nlohmann::json(nullptr); });
}

template <typename M>
void ZQRModelMap::models(std::string name, std::optional<std::vector<M>>& ref, std::string keyPath) {
  add(
      name, std::move(keyPath),
      [&ref, name](const nlohmann::json& value, std::string* error) {
        if (!value.is_array()) {
          if (error) *error = "\"" + name + "\" is not an array";
          return false;
        }
        std::vector<M> items;
        for (const auto& element : value) {
          if (!element.is_object()) {
            if (error) *error = "an item of \"" + name + "\" is not an object";
            return false;
          }
          M item;
          if (!item.initWithDictionary(element, error)) return false;
          items.push_back(std::move(item));
        }
        ref = std::move(items);
        return true;
      },
      [&ref]() -> nlohmann::json {
        if (!ref) return nullptr;
        nlohmann::json out = nlohmann::json::array();
        for (const auto& item : *ref) out.push_back(item.dictionaryFromModel());
        return out;
      });
}

template <typename T>
void ZQRModelMap::valueMap(std::string name, T& ref, std::map<std::string, T> table, std::string keyPath) {
  add(
      name, std::move(keyPath),
      [&ref, table](const nlohmann::json& value, std::string*) {
        if (value.is_string()) {
          if (auto it = table.find(value.get<std::string>()); it != table.end()) ref = it->second;
        }
        return true;
      },
      [&ref, table]() -> nlohmann::json {
        for (const auto& [text, v] : table) {
          if (v == ref) return text;
        }
        return nullptr;
      });
}

template <typename T>
void ZQRModelMap::custom(std::string name, T& ref, std::function<std::optional<T>(const nlohmann::json&)> forward,
                         std::function<nlohmann::json(const T&)> backward, std::string keyPath) {
  add(
      name, std::move(keyPath),
      [&ref, forward](const nlohmann::json& value, std::string*) {
        if (auto v = forward(value)) ref = std::move(*v);
        return true;
      },
      [&ref, backward]() -> nlohmann::json { return backward(ref); });
}

}  // namespace qf::network
