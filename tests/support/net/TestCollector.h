#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace qf::tracker::testing {

// A collector on the loopback interface, run by the test. It records every
// connection's bytes and answers as scripted, one step per connection (the
// last step repeats).
class TestCollector {
 public:
  enum class Answer {
    Bytes,        // write `bytes` after the frame, then close
    CloseNoByte,  // close after the frame without writing
    Reset,        // abort the connection (RST) after the frame
    Silence,      // read the frame, then wait for the client to give up
    Stall,        // read nothing at all; wait for the client to give up
    ResetAtOnce,  // abort the connection, unread, once the test calls release()
  };
  struct Step {
    Answer answer = Answer::Bytes;
    std::string bytes = std::string(1, '\0');
  };
  struct Options {
    bool ipv6 = false;
    // Small receive buffer and small reads: the client must write in parts.
    int receiveBuffer = 0;
    size_t readChunk = 65536;
  };

  TestCollector();
  explicit TestCollector(Options options);
  ~TestCollector();

  // False when the address family is not available (no IPv6 loopback).
  bool listening() const { return listenFd_ >= 0; }
  uint16_t port() const { return port_; }
  // "127.0.0.1:<port>" or "[::1]:<port>".
  std::string address() const;

  void setScript(std::vector<Step> steps);
  static Step reply(std::string bytes) { return {Answer::Bytes, std::move(bytes)}; }
  static Step answer(Answer a) { return {a, {}}; }

  // Lets a ResetAtOnce step go ahead.
  void release();

  // Bytes of each connection (recorded when its frame is in), in order.
  std::vector<std::string> connections() const;
  // Blocks until `count` connections are in; the bound only ends a hung
  // test, so it is minutes.
  bool waitForConnections(size_t count, double timeoutSeconds = 120) const;

 private:
  void serve();
  void handle(int fd, const Step& step);

  Options options_;
  int listenFd_ = -1;
  int wakePipe_[2] = {-1, -1};
  uint16_t port_ = 0;
  mutable std::mutex mutex_;
  mutable std::condition_variable changed_;
  std::vector<Step> script_{Step{}};
  std::vector<std::string> connections_;
  bool released_ = false;
  std::thread thread_;
};

// A loopback port that is bound but never listens: connecting to it is
// refused, and no other process can take it while this lives.
class ClosedPort {
 public:
  ClosedPort();
  ~ClosedPort();
  ClosedPort(const ClosedPort&) = delete;
  ClosedPort& operator=(const ClosedPort&) = delete;
  std::string address() const { return "127.0.0.1:" + std::to_string(port_); }

 private:
  int fd_ = -1;
  uint16_t port_ = 0;
};

// The body of a frame (everything after the 7-byte header).
std::string frameBody(const std::string& frame);

}  // namespace qf::tracker::testing
