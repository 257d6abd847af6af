#pragma once

#include <any>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <type_traits>
#include <vector>

#include <nlohmann/json.hpp>

namespace qf::platform {

struct Notification {
  std::string name;
  std::any object;
  const void* sender = nullptr;
  nlohmann::json userInfo;
};

struct NotificationRegistry;

// The handle of one observation. For observers added without an owner,
// dropping the last reference to the token removes the observer.
class ObserverToken {
 public:
  ObserverToken(std::weak_ptr<NotificationRegistry> registry, uint64_t id, bool removeOnRelease)
      : registry_(std::move(registry)), id_(id), removeOnRelease_(removeOnRelease) {}
  ~ObserverToken();
  ObserverToken(const ObserverToken&) = delete;
  ObserverToken& operator=(const ObserverToken&) = delete;

  // Stops the observation now; later posts never reach it.
  void remove();

 private:
  friend class NotificationCenter;
  std::weak_ptr<NotificationRegistry> registry_;
  uint64_t id_;
  bool removeOnRelease_;
};

// Named notifications delivered synchronously, in order of registration, on
// the thread that posts them. Observers may add or remove observers and post
// again while being called; an observer removed during a post is not called
// afterwards.
class NotificationCenter {
 public:
  using Handler = std::function<void(const Notification&)>;

  static NotificationCenter& defaultCenter();
  // A new, empty default centre (the old one's observers are forgotten).
  static void resetDefaultCenter();

  NotificationCenter();
  ~NotificationCenter();
  NotificationCenter(const NotificationCenter&) = delete;
  NotificationCenter& operator=(const NotificationCenter&) = delete;

  // `name` "" observes every name, `sender` nullptr every sender. The observer
  // lives as long as the returned token.
  [[nodiscard]] std::shared_ptr<ObserverToken> addObserver(std::string name, const void* sender, Handler handler);

  // The observer lives as long as `owner` (or until removed with the token)
  // and is never called once the owner is gone; the token need not be kept.
  template <class T>
  std::shared_ptr<ObserverToken> addObserver(std::weak_ptr<T> owner, std::string name, const void* sender,
                                             std::type_identity_t<std::function<void(T&, const Notification&)>> handler) {
    std::weak_ptr<void> anchor = owner;
    auto call = [owner = std::move(owner), handler = std::move(handler)](const Notification& note) {
      if (auto strong = owner.lock()) handler(*strong, note);
    };
    return add(std::move(name), sender, std::move(call), std::move(anchor), false);
  }

  template <class T>
  std::shared_ptr<ObserverToken> addObserver(const std::shared_ptr<T>& owner, std::string name, const void* sender,
                                             std::type_identity_t<std::function<void(T&, const Notification&)>> handler) {
    return addObserver(std::weak_ptr<T>(owner), std::move(name), sender, std::move(handler));
  }

  void removeObserver(const std::shared_ptr<ObserverToken>& token);

  void post(const Notification& notification);
  void post(std::string name, std::any object = {}, nlohmann::json userInfo = nullptr, const void* sender = nullptr);

  // Observers that are still live (owners gone are not counted).
  size_t observerCount() const;

 private:
  std::shared_ptr<ObserverToken> add(std::string name, const void* sender, Handler handler,
                                     std::weak_ptr<void> anchor, bool removeOnRelease);

  std::shared_ptr<NotificationRegistry> registry_;
};

}  // namespace qf::platform
