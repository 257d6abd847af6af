/*
 * Gives the holdings client tests a logged-in session, a fixed device fingerprint and one way to
 * send a request and collect its events. A test wraps a client call in a Send and passes it to
 * run(), which supplies presenter and completion, both recording into the same Events.
 */
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "network/ZQRNetworkClientManager.h"
#include "network/ZQRNetworkErrorModel.h"
#include "network/ZQRNetworkPresenter.h"
#include "platform/partners/DeviceFingerprintSdk.h"
#include "platform/runtime/RunLoop.h"
#include "tests/support/net/ClientEvents.h"
#include "tests/support/net/NetworkCoreFixture.h"

namespace qf::holdings::test {

using Events = network::testing::ClientEvents;
using network::testing::FingerprintDouble;
using network::testing::RecordingPresenter;

using Presenter = network::ZQRNetworkClientManager::Presenter;
using Send = std::function<void(const Presenter&, network::ZQRCompletion)>;

// Logged in as "tk123" with the fingerprint "bb", the REST host a pinned TLS
// loopback server.
class HoldingsClientFixture : public network::testing::NetworkCoreFixture {
 protected:
  void SetUp() override {
    NetworkCoreFixture::SetUp();
    session_->loggedIn = true;
    session_->token = "tk123";
    session_->uid = "U1";
    platform::partners::DeviceFingerprintSdk::install(std::make_shared<FingerprintDouble>("bb"));
  }
  void TearDown() override {
    // Undone in reverse order: the process-wide double goes before the base fixture is taken down.
    platform::partners::DeviceFingerprintSdk::install(nullptr);
    NetworkCoreFixture::TearDown();
  }
  // Takes effect for requests sent afterwards; the uid stays.
  void logOut() {
    session_->loggedIn = false;
    session_->token.clear();
  }

  // Sends with a recording presenter (or none) and waits for the completion.
  Events run(const Send& send, bool withPresenter = true) {
    Events events;
    Presenter presenter = withPresenter ? std::make_shared<RecordingPresenter>(events) : nullptr;
    send(presenter, events.completion());
    bool ok = qf::testing::pumpUntil([&] { return events.completions > 0; });
    EXPECT_TRUE(ok);
    // Keeps going after the first completion, so that a second one or a late signal is recorded
    // too.
    runUntilIdle();
    return events;
  }
};

// Gives null for another model type as well as for a null object, so one check covers both.
template <typename M>
std::shared_ptr<M> as(const std::shared_ptr<model::ZQRNetworkModel>& object) {
  return std::dynamic_pointer_cast<M>(object);
}

}  // namespace qf::holdings::test
