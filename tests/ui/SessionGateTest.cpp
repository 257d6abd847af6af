/*
 * Checks that pages and boxes handed to the session gate reach the installed one, and that the
 * default gate does not own them. The gate is shared by the whole process, so each test sets the
 * one it needs.
 */
#include <gtest/gtest.h>

#include "network/SessionGate.h"
#include "tests/support/runtime/RuntimeFixture.h"
#include "tests/ui/RecordingSessionGate.h"

namespace qf::ui::test {
namespace {

class SessionGateTest : public qf::testing::RuntimeFixture {
 protected:
  void TearDown() override {
    // Passing null puts the default gate back. Without this the recording gate would stay
    // installed for the tests that follow.
    network::setSessionGate(nullptr);
    RuntimeFixture::TearDown();
  }
};

TEST_F(SessionGateTest, PagesAndBoxesReachTheInstalledGate) {
  auto gate = std::make_shared<RecordingSessionGate>();
  network::setSessionGate(gate);
  auto page = std::make_shared<uikit::ViewController>();
  auto box = std::make_shared<uikit::View>();
  network::sessionGate().addHashVc(page);
  network::sessionGate().addHashVc(box);
  // The same box a second time counts as a call but is stored once, which is why boxCalls is 2 and
  // boxes has one entry.
  network::sessionGate().addHashVc(box);
  EXPECT_EQ(gate->pageCalls, 1);
  EXPECT_EQ(gate->boxCalls, 2);
  ASSERT_EQ(gate->pages.size(), 1u);
  ASSERT_EQ(gate->boxes.size(), 1u);
  EXPECT_EQ(gate->pages[0].lock(), page);
  EXPECT_EQ(gate->boxes[0].lock(), box);
}

TEST_F(SessionGateTest, TheDefaultGateKeepsNothingAlive) {
  network::setSessionGate(nullptr);
  auto page = std::make_shared<uikit::ViewController>();
  auto box = std::make_shared<uikit::View>();
  std::weak_ptr<uikit::ViewController> watchPage = page;
  std::weak_ptr<uikit::View> watchBox = box;
  network::sessionGate().addHashVc(page);
  network::sessionGate().addHashVc(box);
  // These were the only strong pointers in the test. If the gate had kept one, the watchers would
  // not expire.
  page.reset();
  box.reset();
  EXPECT_TRUE(watchPage.expired());
  EXPECT_TRUE(watchBox.expired());
}

}  // namespace
}  // namespace qf::ui::test
