#pragma once

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/runtime/Device.h"
#include "platform/ui/Image.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ViewController.h"
#include "tests/network/RecordingUiComponents.h"
#include "tests/session/SessionFixture.h"
#include "tests/support/net/LoopbackServer.h"

namespace qf::cards::test {

// A logged-in user ("tk123") on the tab controller, the backend answering
// by path prefix from replies the test scripts, a loopback file server for
// the document photos, and the shared UI components recording the alerts.
class ChangeFlowFixture : public session::test::SessionFixture {
 protected:
  void SetUp() override;
  void TearDown() override;

  // A success envelope around the data.
  static qf::testing::Reply ok(const nlohmann::json& data);
  // A failed request with the server's message.
  static qf::testing::Reply failure(const std::string& message, int code = 500);
  // Answers requests whose path starts with the prefix (longest prefix wins).
  void answer(const std::string& prefix, qf::testing::Reply reply);
  // Answers the backend from the scripted replies (again after a fixture
  // helper scripted it otherwise).
  void routeBackend();
  // The user-info reply: trade password and change-under-way flags.
  void user(bool tradePassword, bool changing);
  // Three cards A (id 11, ICBC …1234), B (12, CMB …5678), C (13, ABC …9012);
  // the first `count` of them.
  static nlohmann::json cardList(size_t count = 3);

  std::vector<qf::testing::RecordedRequest> requestsTo(const std::string& prefix) const;
  std::vector<std::string> alerts() const;
  std::shared_ptr<uikit::NavigationController> nav() const;
  std::shared_ptr<uikit::ViewController> top() const;
  template <class Page>
  std::shared_ptr<Page> topAs() const {
    return std::dynamic_pointer_cast<Page>(top());
  }
  // Taps the view through the driver, failing the test when it cannot.
  void tap(const std::shared_ptr<uikit::View>& view);
  void tapText(const std::string& text);
  void useScreen(platform::Device::ScreenSize size);
  // Lets requests finish and the transitions end.
  void finish();

  std::shared_ptr<network::testing::RecordingUiComponents> ui;
  std::unique_ptr<qf::testing::LoopbackServer> fileServer;
  // The next uploads the file server refuses.
  void failUploads(int count);
  // The images the file server received, decoded.
  std::vector<std::shared_ptr<uikit::Image>> uploadedImages() const;

 private:
  mutable std::mutex mutex_;
  std::map<std::string, qf::testing::Reply> replies_;
  int uploads_ = 0;
  int failing_ = 0;
};

}  // namespace qf::cards::test
