#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include <nlohmann/json.hpp>

namespace qf::tracker {

class PollClock;

// The collector's configuration: the ext value every new message carries and
// the poll interval in minutes. The values are process-wide; an instance owns
// the poll thread that refreshes them.
class Config {
 public:
  static std::atomic<int32_t> ext;
  static std::atomic<int32_t> interval;

  static std::string imei();
  static void setImei(std::string value);
  static std::string lastReply();
  // The values of a fresh process (2, 60, no reply, no imei).
  static void reset();

  // One fetch from the configured URL (blocking; never on the main thread).
  static void getInfo();
  // Takes one reply body: the steps after the transport.
  static void takeReply(const std::string& body);
  // A reply number or numeric string as int32: clamped, cut toward zero;
  // none when it is neither.
  static std::optional<int32_t> intValue(const nlohmann::json& value);

  explicit Config(std::shared_ptr<PollClock> clock);
  ~Config();
  Config(const Config&) = delete;
  Config& operator=(const Config&) = delete;

  // Starts the poll thread unless it runs already.
  void startPoll();
  // Wakes the thread's pause and waits for it to end.
  void stopPoll();
  bool polling() const;

 private:
  void pollLoop(std::stop_token stop);

  std::shared_ptr<PollClock> clock_;
  mutable std::mutex threadMutex_;
  std::jthread thread_;
};

}  // namespace qf::tracker
