#include <gtest/gtest.h>

#include <netinet/in.h>
#include <stdlib.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "platform/net/HttpTransport.h"
#include "platform/net/SyncHttpGet.h"
#include "platform/runtime/RunLoop.h"
#include "tests/support/net/PumpUntil.h"
#include "tests/support/process/ChildProcess.h"

namespace qf::platform {
namespace {

// A listener that never accepts: a connection to it stays open and
// unanswered, and the test holds no descriptor of its far end, so what a
// child holds of the connection is the client's.
class SilentPeer {
 public:
  SilentPeer() {
    fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof addr;
    if (fd_ < 0 || ::bind(fd_, reinterpret_cast<sockaddr*>(&addr), len) != 0 || ::listen(fd_, 8) != 0 ||
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
      close();
      throw std::runtime_error("silent peer could not listen");
    }
    port_ = ntohs(addr.sin_port);
  }
  ~SilentPeer() { close(); }
  std::string url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/held"; }
  // A connection waits in the queue.
  bool connected() const {
    pollfd ready{fd_, POLLIN, 0};
    return ::poll(&ready, 1, 0) == 1;
  }
  // Resets the waiting connections, which ends their fetches.
  void close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
  }

 private:
  int fd_ = -1;
  int port_ = 0;
};

// What a child started now holds besides its standard streams, each as its
// link reads ("socket:[4321]", a path).
std::vector<std::string> heldByAChild() {
  // ls lists the shell's descriptors: its own would hold the folder it reads.
  const auto listing = testing::ChildProcess::run({"/bin/sh", "-c", "ls -l /proc/$$/fd; exit 0"});
  EXPECT_EQ(listing.status, 0) << listing.err;
  std::vector<std::string> held;
  std::istringstream lines(listing.out);
  for (std::string line; std::getline(lines, line);) {
    const auto arrow = line.find(" -> ");
    if (arrow == std::string::npos) continue;
    const auto number = line.rfind(' ', arrow - 1);
    const int fd = std::stoi(line.substr(number + 1, arrow - number - 1));
    if (fd > STDERR_FILENO) held.push_back(line.substr(arrow + 4));
  }
  std::sort(held.begin(), held.end());
  return held;
}

// Starts a fetch of `url` that stays open until the peer goes; the returned
// wait turns the loop until it ended.
using Fetch = std::function<std::function<void()>(const std::string& url)>;

Fetch bySending(std::function<void(HttpRequest&)> shape) {
  return [shape](const std::string& url) -> std::function<void()> {
    auto transport = std::make_shared<HttpTransport>();
    auto ended = std::make_shared<bool>(false);
    HttpRequest request;
    request.url = url;
    shape(request);
    transport->send(request, [ended](const HttpOutcome&) { *ended = true; });
    return [transport, ended] { EXPECT_TRUE(testing::pumpUntil([&] { return *ended; })); };
  };
}

class ChildDescriptorsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (std::filesystem::temp_directory_path() / "qf-upload-XXXXXX").string();
    const int made = ::mkstemp(pattern.data());
    ASSERT_GE(made, 0);
    ::close(made);
    upload_ = pattern;
    std::ofstream(upload_) << "the upload";
  }
  void TearDown() override { std::filesystem::remove(upload_); }

  std::filesystem::path upload_;
};

// A child the client starts while a fetch holds its connection open holds
// none of the client's descriptors: not the connection, not libcurl's own,
// not the file being sent.
TEST_F(ChildDescriptorsTest, AChildHoldsNoneOfTheClientsDescriptors) {
  struct Reader {
    const char* name;
    Fetch fetch;
  };
  const Reader readers[] = {
      {"the transport", bySending([](HttpRequest&) {})},
      {"the transport sending a file",
       bySending([this](HttpRequest& request) {
         request.method = "POST";
         request.bodyKind = HttpRequest::BodyKind::File;
         request.bodyFile = upload_;
       })},
      {"the blocking GET",
       [](const std::string& url) -> std::function<void()> {
         auto thread = std::make_shared<std::thread>([url] { SyncHttpGet::get(url, 600); });
         return [thread] { thread->join(); };
       }},
  };
  for (const auto& reader : readers) {
    SCOPED_TRACE(reader.name);
    RunLoop::resetMain(RunLoop::Mode::Virtual);
    // What the test program itself was started with crosses every exec.
    const auto inherited = heldByAChild();
    SilentPeer peer;
    const auto ended = reader.fetch(peer.url());
    const bool connected = testing::pumpUntil([&] { return peer.connected(); });
    const auto held = connected ? heldByAChild() : std::vector<std::string>{};
    peer.close();
    ended();
    ASSERT_TRUE(connected);
    std::vector<std::string> leaked;
    std::set_difference(held.begin(), held.end(), inherited.begin(), inherited.end(), std::back_inserter(leaked));
    EXPECT_TRUE(leaked.empty()) << leaked.size() << " of the client's, the first " << leaked.front();
  }
}

}  // namespace
}  // namespace qf::platform
