#pragma once

#include <functional>
#include <cstdint>
#include <memory>

namespace qf::platform {

enum class ReachabilityStatus { NotDetermined = -1, NotReachable = 0, ReachableViaWWAN = 1, ReachableViaWiFi = 2 };

// Network reachability as the app or a test sets it (Linux has no radio
// status to watch). Observers run on the main queue after a change.
class Reachability {
 public:
  struct State;
  class Token {
   public:
    ~Token();
   private:
    friend class Reachability;
    std::weak_ptr<State> state_;
    uint64_t id_ = 0;
  };
  using Observer = std::function<void(ReachabilityStatus)>;

  Reachability();
  static Reachability& shared();

  ReachabilityStatus status() const;
  void setStatus(ReachabilityStatus status);
  // Not determined counts as reachable.
  bool isReachable() const;

  // Dropping the token removes the observer.
  [[nodiscard]] std::shared_ptr<Token> addObserver(Observer observer);

 private:
  std::shared_ptr<State> state_;
};

}  // namespace qf::platform
