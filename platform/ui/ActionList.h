#pragma once

#include <functional>
#include <memory>
#include <vector>

namespace qf::uikit {

// Actions of a control, recogniser or bar item. A target is held weakly: its
// action does nothing once the target is gone. Sending works on a copy, so an
// action may add or remove actions.
template <class Sender>
class ActionList {
 public:
  template <class T>
  void add(const std::shared_ptr<T>& target, std::function<void(T&, Sender&)> fn, unsigned events = ~0u) {
    std::weak_ptr<T> weak = target;
    entries_.push_back({target.get(), events, [weak, fn = std::move(fn)](Sender& s) {
                          if (auto t = weak.lock()) fn(*t, s);
                        }});
  }
  // No target: the closure is owned here, so it must not hold its owner strongly.
  void add(std::function<void(Sender&)> fn, unsigned events = ~0u) {
    entries_.push_back({nullptr, events, std::move(fn)});
  }
  void removeTarget(const void* target, unsigned events = ~0u) {
    std::erase_if(entries_, [&](const Entry& e) { return e.target == target && (e.events & events); });
  }
  void clear() { entries_.clear(); }
  void send(Sender& sender, unsigned events = ~0u) const {
    auto copy = entries_;
    for (const auto& e : copy) {
      if (e.events & events) e.fn(sender);
    }
  }
  size_t count(unsigned events = ~0u) const {
    size_t n = 0;
    for (const auto& e : entries_) n += (e.events & events) ? 1 : 0;
    return n;
  }

 private:
  struct Entry {
    const void* target;
    unsigned events;
    std::function<void(Sender&)> fn;
  };
  std::vector<Entry> entries_;
};

}  // namespace qf::uikit
