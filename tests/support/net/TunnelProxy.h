#pragma once

#include <atomic>
#include <cstddef>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace qf::testing {

// An HTTP proxy on 127.0.0.1 that answers CONNECT to a loopback port with
// "200 Connection established" and then passes bytes both ways: how a
// client behind a proxy reaches every https host, the proxy's own reply
// coming before the server's.
class TunnelProxy {
 public:
  TunnelProxy();
  ~TunnelProxy();
  TunnelProxy(const TunnelProxy&) = delete;
  TunnelProxy& operator=(const TunnelProxy&) = delete;

  // "http://127.0.0.1:<port>".
  std::string url() const;
  // Tunnels opened.
  size_t tunnels() const { return tunnels_.load(); }

  // Sends the process's https requests here (through the proxy settings
  // libcurl reads from the environment) until the proxy goes away.
  void useForHttps();

 private:
  void serve(int client);

  std::vector<std::pair<std::string, std::optional<std::string>>> savedEnvironment_;

  int fd_ = -1;
  int port_ = 0;
  int wake_[2] = {-1, -1};  // readable once the proxy goes away
  std::atomic<size_t> tunnels_{0};
  std::mutex mutex_;
  std::vector<std::thread> connections_;
  std::thread thread_;
};

}  // namespace qf::testing
