#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "platform/runtime/Device.h"

namespace qf::platform {

enum class ReachabilityStatus { NotDetermined = -1, NotReachable = 0, ReachableViaWWAN = 1, ReachableViaWiFi = 2 };

// Network reachability. The shared instance follows the machine's network
// interfaces: reachable (reported as Wi-Fi, as a phone reports a local
// network) while an interface other than loopback is up with an address.
// The status may also be set by hand, which stops the following. Observers
// run on the main queue after a change.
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

  // Not determined until set by hand or told to follow the interfaces.
  Reachability();
  ~Reachability();
  Reachability(const Reachability&) = delete;
  Reachability& operator=(const Reachability&) = delete;
  // Follows the interfaces from its creation on.
  static Reachability& shared();

  ReachabilityStatus status() const;
  void setStatus(ReachabilityStatus status);
  // Not determined counts as reachable.
  bool isReachable() const;

  // Determines the status from Device's interface list now, and again at
  // every change of the machine's links and addresses (or every few seconds
  // where such changes cannot be watched).
  void followInterfaces();
  // Reads the interface list again (what a link or address change does).
  void refresh();
  static ReachabilityStatus statusOf(const std::vector<Device::NetworkInterface>& interfaces);

  // Dropping the token removes the observer.
  [[nodiscard]] std::shared_ptr<Token> addObserver(Observer observer);

 private:
  class Watcher;
  void apply(ReachabilityStatus status, bool byHand);

  std::shared_ptr<State> state_;
  std::unique_ptr<Watcher> watcher_;
};

}  // namespace qf::platform
