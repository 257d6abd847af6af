#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include <nlohmann/json.hpp>

#include "foundation/DateText.h"

namespace qf::model {

class ZQRModelMap;

// Base of every reply model. A model lists its properties in describe();
// mapping a reply's `data` object and turning a model back into a dictionary
// both go through that list.
class ZQRNetworkModel {
 public:
  virtual ~ZQRNetworkModel() = default;

  // Sets the fields from a JSON object (nulls dropped first). Returns false,
  // with a reason in `error`, only for a mapping error (a nested model or
  // list of the wrong kind); unconvertible values just keep their defaults.
  virtual bool initWithDictionary(const nlohmann::json& dictionary, std::string* error = nullptr);
  // As initWithDictionary, and a value its field cannot take (an object or
  // a list where a text, a number or a truth value belongs) is a mapping
  // error too: for a model a page hands over, which must fit it whole.
  bool initWithDictionaryExactly(const nlohmann::json& dictionary, std::string* error = nullptr);

  // The properties declared by the most derived class, under their names.
  nlohmann::json dictionaryFromModel() const;

  // The shared date transformer: "yyyy-MM-dd HH:mm:ss", else
  // "yyyy/MM/dd HH:mm:ss", Beijing time, fixed locale.
  static std::optional<foundation::Date> impl_dateString(std::string_view text);
  static std::string impl_date(foundation::Date date);
  // The shared text and number transformers (forward direction).
  static std::optional<std::string> impl_string(const nlohmann::json& value);
  static std::optional<double> impl_number(const nlohmann::json& value);

  // The default value for a property's declared type: the empty text for
  // text, 0 for a number, the current date for a date, and 0 for any other
  // type (booleans, and names that are no property, included).
  using VarDefault = std::variant<std::string, double, foundation::Date>;
  VarDefault getVarType(std::string_view propertyName) const;
  // Gives each text property of the most derived class that holds no value
  // the empty text.
  void propertyNameList();

  // A canned instance for the test request forms; the base has none.
  static std::shared_ptr<ZQRNetworkModel> modelByTest() { return nullptr; }

 protected:
  // Subclasses call their base's describe(), then map.beginClass(), then list
  // their own properties. It runs once per class (see ZQRModelMap).
  virtual void describe(ZQRModelMap& map);
  // Runs after a successful mapping.
  virtual void didMap() {}

 private:
  // The table of this object's class, taken on first use and shared by all
  // instances and threads.
  const ZQRModelMap& propertyTable() const;
};

// A model class as a value: what the request core needs to make an instance.
struct ZQRModelClass {
  std::string name;
  std::function<std::shared_ptr<ZQRNetworkModel>()> make;
  std::function<std::shared_ptr<ZQRNetworkModel>()> byTest;

  explicit operator bool() const { return static_cast<bool>(make); }

  template <typename M>
  static ZQRModelClass of(std::string name = {}) {
    return ZQRModelClass{std::move(name), [] { return std::static_pointer_cast<ZQRNetworkModel>(std::make_shared<M>()); },
                         [] { return std::static_pointer_cast<ZQRNetworkModel>(M::modelByTest()); }};
  }
};

}  // namespace qf::model
