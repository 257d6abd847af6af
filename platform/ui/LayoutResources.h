#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <type_traits>
#include <variant>
#include <vector>

#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/LayoutConstraint.h"
#include "platform/ui/View.h"

namespace qf::uikit {

class Responder;

// One object of a loaded layout as an outlet refers to it.
using LayoutObject =
    std::variant<std::shared_ptr<View>, std::shared_ptr<LayoutConstraint>, std::shared_ptr<GestureRecognizer>>;

// What one loading of a layout yields: its top-level objects in the layout's
// order and its outlets by name (those of the top-level objects and those
// connected to the owner).
struct LayoutLoad {
  std::vector<std::shared_ptr<View>> topLevelObjects;
  std::map<std::string, LayoutObject> outlets;

  bool empty() const { return topLevelObjects.empty(); }
  std::shared_ptr<View> first() const { return topLevelObjects.empty() ? nullptr : topLevelObjects.front(); }
  std::shared_ptr<View> last() const { return topLevelObjects.empty() ? nullptr : topLevelObjects.back(); }

  void connect(const std::string& name, LayoutObject object) { outlets[name] = std::move(object); }
  // The outlet as T, or null when it is missing or of another kind.
  template <class T>
  std::shared_ptr<T> outlet(const std::string& name) const {
    auto it = outlets.find(name);
    if (it == outlets.end()) return nullptr;
    return std::visit(
        [](const auto& p) -> std::shared_ptr<T> {
          using Held = typename std::decay_t<decltype(p)>::element_type;
          if constexpr (std::is_same_v<Held, T>) {
            return p;
          } else if constexpr (std::is_polymorphic_v<Held> && std::is_polymorphic_v<T>) {
            return std::dynamic_pointer_cast<T>(p);
          } else {
            return nullptr;
          }
        },
        it->second);
  }
};

// Layouts of the app package by name. A layout is a builder registered by
// the code that owns the classes it makes: it builds the objects afresh on
// every load, connects the owner's outlets (the owner may be null) and
// reports what it made. Registering a name again replaces its builder.
class LayoutResources {
 public:
  using Builder = std::function<LayoutLoad(const std::shared_ptr<Responder>& owner)>;

  static void registerLayout(const std::string& name, Builder builder);
  static void unregisterLayout(const std::string& name);
  static bool hasLayout(const std::string& name);
  // An unknown name loads nothing (an empty result).
  static LayoutLoad load(const std::string& name, const std::shared_ptr<Responder>& owner = nullptr);
};

}  // namespace qf::uikit
