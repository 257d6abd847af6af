#pragma once

#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "model/ZQRModelMap.h"

namespace qf::home {

// A list of records that keeps a JSON null element in its place as an empty
// entry, and writes it back as null, so that a page model read back from the
// cache holds the entries the server sent. Any other element that is no
// object is still a mapping error, as it is for every list.
template <typename M>
void nullableModels(model::ZQRModelMap& map, std::string name, std::optional<std::vector<std::optional<M>>>& ref) {
  using Field = std::optional<std::vector<std::optional<M>>>;
  map.add(
      name, {}, &ref,
      [name](void* field, const nlohmann::json& value, std::string* error) {
        if (!value.is_array()) {
          if (error) *error = "\"" + name + "\" is not an array";
          return false;
        }
        std::vector<std::optional<M>> items;
        items.reserve(value.size());
        for (const auto& element : value) {
          if (element.is_null()) {
            items.emplace_back(std::nullopt);
            continue;
          }
          if (!element.is_object()) {
            if (error) *error = "an item of \"" + name + "\" is not an object";
            return false;
          }
          M item;
          if (!item.initWithDictionary(element, error)) return false;
          items.emplace_back(std::move(item));
        }
        *static_cast<Field*>(field) = std::move(items);
        return true;
      },
      [](const void* field) -> nlohmann::json {
        const auto& list = *static_cast<const Field*>(field);
        if (!list) return nullptr;
        nlohmann::json out = nlohmann::json::array();
        for (const auto& item : *list) out.push_back(item ? item->dictionaryFromModel() : nlohmann::json(nullptr));
        return out;
      });
}

// The entries that are there, in order; none when nothing remains.
template <typename M>
std::optional<std::vector<M>> presentEntries(const std::optional<std::vector<std::optional<M>>>& list) {
  if (!list) return std::nullopt;
  std::vector<M> out;
  for (const auto& item : *list) {
    if (item) out.push_back(*item);
  }
  if (out.empty()) return std::nullopt;
  return out;
}

}  // namespace qf::home
