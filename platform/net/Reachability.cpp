#include "platform/net/Reachability.h"

#include <fcntl.h>
#include <linux/netlink.h>
#include <linux/rtnetlink.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <map>
#include <mutex>
#include <thread>

#include "platform/runtime/RunLoop.h"

namespace qf::platform {

namespace {

constexpr double kRecheckSeconds = 5;

bool isLoopback(const Device::NetworkInterface& i) {
  return i.name == "lo" || i.address.starts_with("127.") || i.address == "::1";
}

// An IPv6 link-local address comes with every interface that is up, cabled
// or not: it says nothing about a network.
bool isLinkLocal(const Device::NetworkInterface& i) { return i.family == 6 && i.address.starts_with("fe80:"); }

}  // namespace

struct Reachability::State {
  std::mutex mutex;
  ReachabilityStatus status = ReachabilityStatus::NotDetermined;
  bool following = false;
  uint64_t nextId = 1;
  std::map<uint64_t, std::shared_ptr<Observer>> observers;
};

// Wakes up on every link or address change the kernel announces and reads
// the interfaces again. Where no netlink socket can be had, a run-loop timer
// reads them every few seconds instead.
class Reachability::Watcher {
 public:
  explicit Watcher(Reachability& owner) : owner_(owner) {
    fd_ = ::socket(AF_NETLINK, SOCK_RAW | SOCK_CLOEXEC, NETLINK_ROUTE);
    sockaddr_nl addr{};
    addr.nl_family = AF_NETLINK;
    addr.nl_groups = RTMGRP_LINK | RTMGRP_IPV4_IFADDR | RTMGRP_IPV6_IFADDR;
    if (fd_ >= 0 && ::bind(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 &&
        ::pipe2(wake_, O_CLOEXEC) == 0) {
      thread_ = std::thread([this] { run(); });
      return;
    }
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    timer_ = RunLoop::main().scheduleTimer(kRecheckSeconds, true, [this](Timer&) { owner_.refresh(); });
  }

  ~Watcher() {
    if (timer_) timer_->invalidate();
    if (thread_.joinable()) {
      char byte = 0;
      while (::write(wake_[1], &byte, 1) < 0 && errno == EINTR) {
      }
      thread_.join();
    }
    for (int fd : {fd_, wake_[0], wake_[1]}) {
      if (fd >= 0) ::close(fd);
    }
  }

 private:
  void run() {
    char buffer[8192];
    for (;;) {
      pollfd fds[2] = {{fd_, POLLIN, 0}, {wake_[0], POLLIN, 0}};
      if (::poll(fds, 2, -1) < 0) {
        if (errno == EINTR) continue;
        return;
      }
      if (fds[1].revents != 0) return;
      // One re-read for a whole burst of announcements.
      while (::recv(fd_, buffer, sizeof buffer, MSG_DONTWAIT) > 0) {
      }
      owner_.refresh();
    }
  }

  Reachability& owner_;
  int fd_ = -1;
  int wake_[2] = {-1, -1};
  std::thread thread_;
  std::shared_ptr<Timer> timer_;
};

Reachability::Token::~Token() {
  if (auto state = state_.lock()) {
    std::lock_guard lock(state->mutex);
    state->observers.erase(id_);
  }
}

Reachability::Reachability() : state_(std::make_shared<State>()) {}

Reachability::~Reachability() { watcher_.reset(); }

Reachability& Reachability::shared() {
  // Never destroyed: its watcher may still be running while the process exits.
  static Reachability* reachability = [] {
    auto* r = new Reachability();
    r->followInterfaces();
    return r;
  }();
  return *reachability;
}

ReachabilityStatus Reachability::status() const {
  std::lock_guard lock(state_->mutex);
  return state_->status;
}

bool Reachability::isReachable() const { return status() != ReachabilityStatus::NotReachable; }

ReachabilityStatus Reachability::statusOf(const std::vector<Device::NetworkInterface>& interfaces) {
  for (const auto& i : interfaces) {
    if (!i.address.empty() && !isLoopback(i) && !isLinkLocal(i)) return ReachabilityStatus::ReachableViaWiFi;
  }
  return ReachabilityStatus::NotReachable;
}

void Reachability::followInterfaces() {
  {
    std::lock_guard lock(state_->mutex);
    state_->following = true;
  }
  refresh();
  if (!watcher_) watcher_ = std::make_unique<Watcher>(*this);
}

void Reachability::refresh() { apply(statusOf(Device::current().interfaces()), false); }

void Reachability::setStatus(ReachabilityStatus status) { apply(status, true); }

void Reachability::apply(ReachabilityStatus status, bool byHand) {
  std::vector<std::weak_ptr<Observer>> toTell;
  {
    std::lock_guard lock(state_->mutex);
    if (byHand) {
      state_->following = false;
    } else if (!state_->following) {
      return;
    }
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
