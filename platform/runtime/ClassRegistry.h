#pragma once

#include <any>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace qf::platform {

// Classes that can be looked up and made by name (pages made from a class
// name or a layout name, routes naming a page class). Each registered class
// names its superclass, which gives the is-kind-of test. Only registered
// classes with a factory can be made; a name from outside never reaches
// anything else.
class ClassRegistry {
 public:
  static ClassRegistry& shared();

  // Registers `name` below `superName` ("" for a root class) with a factory
  // giving a `Base`. Registering a name again with the same superclass
  // replaces its factory; a different superclass, an empty name or a name
  // that would become its own ancestor is refused (false).
  template <class Base>
  bool registerClass(const std::string& name, const std::string& superName,
                     std::function<std::shared_ptr<Base>()> factory) {
    return registerAny(name, superName, std::any(std::move(factory)));
  }
  // Makes `T` by default construction, handed out as a `Base`.
  template <class T, class Base = T>
  bool registerType(const std::string& name, const std::string& superName) {
    return registerClass<Base>(name, superName, [] { return std::shared_ptr<Base>(std::make_shared<T>()); });
  }
  // A class that exists for kind tests but cannot be made (an abstract base).
  bool registerAbstract(const std::string& name, const std::string& superName);

  // Forgets one class that no other class names as its superclass (a
  // capability that went away); false when it is unknown or has subclasses.
  bool unregisterClass(const std::string& name);

  bool isRegistered(const std::string& name) const;
  std::optional<std::string> superclassOf(const std::string& name) const;
  // True when `name` is `ancestor` or inherits from it.
  bool isKindOf(const std::string& name, const std::string& ancestor) const;
  // True when both name the same registered class.
  bool isMemberOf(const std::string& name, const std::string& className) const;

  // A new object of the class, or null when the name is unknown, the class
  // is abstract, it was registered for another base type, or its factory
  // fails.
  template <class Base>
  std::shared_ptr<Base> create(const std::string& name) const {
    auto factory = factoryFor(name);
    auto* typed = std::any_cast<std::function<std::shared_ptr<Base>()>>(&factory);
    if (!typed || !*typed) return nullptr;
    try {
      return (*typed)();
    } catch (...) {
      return nullptr;
    }
  }

  // Forgets every class (tests).
  void clear();

 private:
  struct Entry {
    std::string superName;
    std::any factory;
  };

 public:
  // Every class as registered at one moment, to be put back whole later
  // (tests: what the program registered at load survives a test's changes).
  class State {
   private:
    friend class ClassRegistry;
    std::map<std::string, Entry> classes_;
  };
  State snapshot() const;
  void restore(State state);

 private:
  bool registerAny(const std::string& name, const std::string& superName, std::any factory);
  std::any factoryFor(const std::string& name) const;

  mutable std::mutex mutex_;
  std::map<std::string, Entry> classes_;
};

}  // namespace qf::platform
