#pragma once

#include <memory>

#include "platform/ui/driver/ScreenDriver.h"
#include "tests/support/runtime/ScopedTimeZone.h"
#include "tests/support/ui/KeyWindowFixture.h"

namespace qf::home::test {

// The blocks on a key window's plain page, with the phone in UTC+8.
class HomeBlocksFixture : public qf::testing::KeyWindowFixture {
 protected:
  void SetUp() override {
    KeyWindowFixture::SetUp();
    zone_ = std::make_unique<qf::testing::ScopedTimeZone>("Asia/Shanghai");
  }
  void TearDown() override {
    zone_.reset();
    KeyWindowFixture::TearDown();
  }
  void show(const std::shared_ptr<uikit::View>& view) {
    page->view()->addSubview(view);
    uikit::driver::ScreenDriver::dump();
  }

 private:
  std::unique_ptr<qf::testing::ScopedTimeZone> zone_;
};

}  // namespace qf::home::test
