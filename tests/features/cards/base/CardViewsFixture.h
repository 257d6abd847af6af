#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/net/Reachability.h"
#include "platform/runtime/NotificationCenter.h"
#include "platform/runtime/UserDefaults.h"
#include "platform/settings/AppSettings.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"
#include "tests/features/cards/base/CardUserFlagsDouble.h"
#include "tests/support/net/TestCollector.h"
#include "tests/support/runtime/RuntimeFixture.h"
#include "tracker/MsgProc.h"
#include "tracker/Olvan.h"

namespace qf::cards::test {

// A key window of the screen's size with a plain page, the user's flags
// through a double, and a tracker of the test's own under the statistics
// facade (its uploads go nowhere), whose events show as logger lines.
class CardViewsFixture : public qf::testing::RuntimeFixture {
 protected:
  void SetUp() override;
  void TearDown() override;

  // A fresh window for the screen size the test picked.
  void makeWindow();
  // The statistics lines recorded under the widget name.
  std::vector<std::string> statistics(const std::string& widgetName) const;

  std::shared_ptr<CardUserFlagsDouble> flags;
  std::shared_ptr<uikit::Window> window;
  std::shared_ptr<uikit::ViewController> page;
  std::vector<std::string> loggerLines;

 private:
  platform::AppSettings savedSettings_;
  std::unique_ptr<tracker::testing::ClosedPort> closed_;
  std::unique_ptr<platform::Reachability> reachability_;
  std::unique_ptr<platform::NotificationCenter> center_;
  std::unique_ptr<tracker::MsgProc> engine_;
  std::unique_ptr<platform::UserDefaults> defaults_;
  std::shared_ptr<tracker::Olvan> olvan_;
};

}  // namespace qf::cards::test
