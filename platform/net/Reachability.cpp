#include "platform/net/Reachability.h"

#include <map>
#include <mutex>

#include "platform/runtime/RunLoop.h"

namespace qf::platform {

struct Reachability::State {
  std::mutex mutex;
  ReachabilityStatus status = ReachabilityStatus::NotDetermined;
  uint64_t nextId = 1;
  std::map<uint64_t, std::shared_ptr<Observer>> observers;
};

Reachability::Token::~Token() {
  if (auto state = state_.lock()) {
    std::lock_guard lock(state->mutex);
    state->observers.erase(id_);
  }
}

Reachability::Reachability() : state_(std::make_shared<State>()) {}

Reachability& Reachability::shared() {
  static Reachability reachability;
  return reachability;
}

ReachabilityStatus Reachability::status() const {
  std::lock_guard lock(state_->mutex);
  return state_->status;
}

bool Reachability::isReachable() const { return status() != ReachabilityStatus::NotReachable; }

void Reachability::setStatus(ReachabilityStatus status) {
  std::vector<std::weak_ptr<Observer>> toTell;
  {
    std::lock_guard lock(state_->mutex);
    if (state_->status == status) return;
    state_->status = status;
    for (const auto& [id, observer] : state_->observers) toTell.push_back(observer);
  }
  // An observer removed before the main loop gets to it is not told.
  RunLoop::main().post([toTell = std::move(toTell), status] {
    for (const auto& weak : toTell) {
      if (auto observer = weak.lock()) (*observer)(status);
    }
  });
}

std::shared_ptr<Reachability::Token> Reachability::addObserver(Observer observer) {
  auto token = std::shared_ptr<Token>(new Token());
  std::lock_guard lock(state_->mutex);
  token->state_ = state_;
  token->id_ = state_->nextId++;
  state_->observers[token->id_] = std::make_shared<Observer>(std::move(observer));
  return token;
}

}  // namespace qf::platform
