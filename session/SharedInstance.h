#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "platform/runtime/Runtime.h"

namespace qf::session {

// The one instance of a session class for the run: made on first use, when
// `created` runs once (outside the lock, so it may reach other shared
// instances); a simulated restart of the process drops it.
template <class T>
class SharedInstance {
 public:
  static std::shared_ptr<T> get(const std::string& restartKey, const std::function<void(T&)>& created = nullptr) {
    std::shared_ptr<T> instance;
    bool made = false;
    {
      std::lock_guard lock(mutex());
      if (!slot()) {
        slot() = std::make_shared<T>();
        made = true;
        platform::Runtime::addRestartHook(restartKey, [] {
          std::lock_guard relock(mutex());
          slot().reset();
        });
      }
      instance = slot();
    }
    if (made && created) created(*instance);
    return instance;
  }

 private:
  static std::mutex& mutex() {
    static std::mutex m;
    return m;
  }
  static std::shared_ptr<T>& slot() {
    static std::shared_ptr<T> instance;
    return instance;
  }
};

}  // namespace qf::session
