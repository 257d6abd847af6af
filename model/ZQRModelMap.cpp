/*
 * Builds the table that links a model's fields to JSON keys, and converts values both ways. Each
 * field() or date() overload passes add() a reader and a writer for its exact field type, and
 * add() stores them with the field's offset and indexes the entry by the first key of its path.
 * The typed readers lean on textOf, numberOf, integerOf and boolOf; a value these cannot convert
 * leaves the field as it was, and the reader still returns true.
 */
#include "model/ZQRModelMap.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

#include "foundation/ZQRNetworkValueText.h"

namespace qf::model {

using nlohmann::json;

namespace {

// The field a property's accessor was given, as its declared type.
template <typename T>
T& at(void* field) {
  // The cast is unchecked, so T must be exactly the type of the field whose address was given to
  // add().
  return *static_cast<T*>(field);
}
template <typename T>
const T& at(const void* field) {
  return *static_cast<const T*>(field);
}

}  // namespace

void ZQRModelMap::add(std::string name, std::string keyPath, const void* field, Reader read, Writer write,
                      Kind kind) {
  Property p;
  p.kind = kind;
  // Without a path the JSON key is the name itself; this has to come before name is moved away.
  if (keyPath.empty()) keyPath = name;
  p.name = std::move(name);
  p.keyPath = std::move(keyPath);
  p.level = level_;
  // Kept as a distance in bytes from base_ and not as an address, so the field must belong to the
  // object base_ points into.
  p.offset = reinterpret_cast<const std::byte*>(field) - base_;
  p.read = std::move(read);
  p.write = std::move(write);
  // find gives npos when there is no dot, and min turns that into the whole length: "user.login"
  // gives 4, "title" gives 5.
  p.firstKeyEnd = std::min(p.keyPath.find('.'), p.keyPath.size());
  const std::string_view first = p.firstKey();
  // upper_bound puts an entry after those with an equal first key, which keeps them in the order
  // they were added. The search must end before p is moved, because first views the text in
  // p.keyPath.
  auto at = std::upper_bound(byFirstKey_.begin(), byFirstKey_.end(), first,
                             [this](std::string_view key, std::size_t index) { return key < properties_[index].firstKey(); });
  // The size before push_back is the index the new property is about to take.
  byFirstKey_.insert(at, properties_.size());
  properties_.push_back(std::move(p));
}

// Follows a dotted path one object at a time: "user.login" finds user, drops the five characters
// "user." and looks for login inside it. A missing key, or a value on the way that is not an
// object, gives nullptr, while a JSON null at the end counts as found. The result points into
// object and is valid only as long as that value is.
const json* ZQRModelMap::lookup(const json& object, std::string_view keyPath) {
  const json* current = &object;
  for (;;) {
    if (!current->is_object()) return nullptr;
    auto dot = keyPath.find('.');
    auto it = current->find(keyPath.substr(0, dot));
    if (it == current->end()) return nullptr;
    current = &*it;
    if (dot == std::string_view::npos) return current;
    keyPath.remove_prefix(dot + 1);
  }
}

// Numbers are accepted as text, but booleans, null and containers give nothing.
std::optional<std::string> ZQRModelMap::textOf(const json& value) {
  if (value.is_string()) return value.get<std::string>();
  if (value.is_number()) return foundation::valueText(value);
  return std::nullopt;
}

std::optional<double> ZQRModelMap::numberOf(const json& value) {
  if (value.is_number()) return value.get<double>();
  if (value.is_boolean()) return value.get<bool>() ? 1.0 : 0.0;
  if (value.is_string()) {
    const std::string& text = value.get_ref<const std::string&>();
    double d = 0;
    // The whole text has to be a number: "12.5" gives 12.5, while "12abc", " 12" and "" give
    // nothing. from_chars also reads "inf" and "nan", which is why isfinite is tested.
    auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), d);
    if (ec == std::errc() && ptr == text.data() + text.size() && !text.empty() && std::isfinite(d)) return d;
  }
  return std::nullopt;
}

std::optional<int64_t> ZQRModelMap::integerOf(const json& value) {
  if (value.is_number_integer()) {
    // An unsigned value above the int64_t maximum, from 9223372036854775808 up, is refused, as the
    // conversion below would turn it negative.
    if (value.is_number_unsigned() && value.get<uint64_t>() > static_cast<uint64_t>(std::numeric_limits<int64_t>::max())) {
      return std::nullopt;
    }
    return value.get<int64_t>();
  }
  // Fractions, text and booleans come through double: "12.9" gives 12 and true gives 1. The upper
  // bound is tested with >= because 2^63 is an exact double that does not fit, while -2^63 does
  // fit.
  auto d = numberOf(value);
  // Cut toward zero, as a 64-bit integer field takes a fraction.
  if (!d || !std::isfinite(*d) || *d >= 9223372036854775808.0 || *d < -9223372036854775808.0) return std::nullopt;
  return static_cast<int64_t>(*d);
}

// Any nonzero number is true, 0.5 included, but text must match one of the four spellings exactly,
// so "TRUE" gives nothing.
std::optional<bool> ZQRModelMap::boolOf(const json& value) {
  if (value.is_boolean()) return value.get<bool>();
  if (value.is_number()) return value.get<double>() != 0;
  if (value.is_string()) {
    const std::string& t = value.get_ref<const std::string&>();
    if (t == "true" || t == "1") return true;
    if (t == "false" || t == "0") return false;
  }
  return std::nullopt;
}

void ZQRModelMap::field(std::string name, std::string& ref, std::string keyPath) {
  add(std::move(name), std::move(keyPath), &ref,
      [](void* field, const json& v, std::string*) {
        if (auto t = textOf(v)) at<std::string>(field) = std::move(*t);
        return true;
      },
      [](const void* field) -> json { return at<std::string>(field); }, Kind::Text);
}

void ZQRModelMap::field(std::string name, std::optional<std::string>& ref, std::string keyPath) {
  using Field = std::optional<std::string>;
  add(std::move(name), std::move(keyPath), &ref,
      [](void* field, const json& v, std::string*) {
        if (auto t = textOf(v)) at<Field>(field) = std::move(*t);
        return true;
      },
      [](const void* field) -> json {
        const auto& ref = at<Field>(field);
        return ref ? json(*ref) : json(nullptr);
      },
      Kind::Text);
  // Set on the entry add() has just appended. It is separate from the reader, so missing text
  // stays unset until this is called, and text already present is kept.
  properties_.back().fillEmptyText = [](void* field) {
    auto& ref = at<Field>(field);
    if (!ref) ref = std::string();
  };
}

void ZQRModelMap::field(std::string name, int64_t& ref, std::string keyPath) {
  add(std::move(name), std::move(keyPath), &ref,
      [](void* field, const json& v, std::string*) {
        if (auto n = integerOf(v)) at<int64_t>(field) = *n;
        return true;
      },
      [](const void* field) -> json { return at<int64_t>(field); }, Kind::Number);
}

void ZQRModelMap::field(std::string name, int& ref, std::string keyPath) {
  add(std::move(name), std::move(keyPath), &ref,
      [](void* field, const json& v, std::string*) {
        auto n = integerOf(v);
        // Checked before narrowing: 3000000000 fits int64_t but not a 32-bit int, so the field
        // would keep its old value.
        if (n && *n >= std::numeric_limits<int>::min() && *n <= std::numeric_limits<int>::max()) {
          at<int>(field) = static_cast<int>(*n);
        }
        return true;
      },
      [](const void* field) -> json { return at<int>(field); }, Kind::Number);
}

void ZQRModelMap::field(std::string name, double& ref, std::string keyPath) {
  add(std::move(name), std::move(keyPath), &ref,
      [](void* field, const json& v, std::string*) {
        if (auto n = numberOf(v)) at<double>(field) = *n;
        return true;
      },
      [](const void* field) -> json { return at<double>(field); }, Kind::Number);
}

void ZQRModelMap::field(std::string name, bool& ref, std::string keyPath) {
  add(std::move(name), std::move(keyPath), &ref,
      [](void* field, const json& v, std::string*) {
        if (auto b = boolOf(v)) at<bool>(field) = *b;
        return true;
      },
      [](const void* field) -> json { return at<bool>(field); }, Kind::Truth);
}

void ZQRModelMap::field(std::string name, std::optional<int64_t>& ref, std::string keyPath) {
  using Field = std::optional<int64_t>;
  add(std::move(name), std::move(keyPath), &ref,
      [](void* field, const json& v, std::string*) {
        // A JSON null converts to nothing, so it does not clear a number that is already set.
        if (auto n = integerOf(v)) at<Field>(field) = *n;
        return true;
      },
      [](const void* field) -> json {
        const auto& ref = at<Field>(field);
        return ref ? json(*ref) : json(nullptr);
      },
      Kind::Number);
}

void ZQRModelMap::field(std::string name, std::optional<double>& ref, std::string keyPath) {
  using Field = std::optional<double>;
  add(std::move(name), std::move(keyPath), &ref,
      [](void* field, const json& v, std::string*) {
        if (auto n = numberOf(v)) at<Field>(field) = *n;
        return true;
      },
      [](const void* field) -> json {
        const auto& ref = at<Field>(field);
        return ref ? json(*ref) : json(nullptr);
      },
      Kind::Number);
}

void ZQRModelMap::field(std::string name, json& ref, std::string keyPath) {
  add(std::move(name), std::move(keyPath), &ref,
      [](void* field, const json& v, std::string*) {
        // Takes the value whatever its type, so here a null does replace what was stored.
        at<json>(field) = v;
        return true;
      },
      [](const void* field) -> json { return at<json>(field); });
}

void ZQRModelMap::date(std::string name, std::optional<foundation::Date>& ref, std::string keyPath) {
  using Field = std::optional<foundation::Date>;
  add(std::move(name), std::move(keyPath), &ref,
      [](void* field, const json& v, std::string*) {
        // Only text is tried as a date; a number, or text readModelDate cannot read, leaves the
        // field alone.
        if (v.is_string()) {
          if (auto d = foundation::DateText::readModelDate(v.get_ref<const std::string&>())) at<Field>(field) = *d;
        }
        return true;
      },
      [](const void* field) -> json {
        const auto& ref = at<Field>(field);
        return ref ? json(foundation::DateText::writeModelDate(*ref)) : json(nullptr);
      },
      Kind::Date);
}

}  // namespace qf::model
