#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/runtime/ClassRegistry.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/View.h"
#include "session/GatePages.h"
#include "shell/pages/ZQRBaseViewController.h"

namespace qf::session::test {

// Pages the gate opens, standing in for the real ones: each records the
// inputs the gate gave and leaves the way the real page does when the test
// plays the user.
class TestGesturePage : public shell::ZQRBaseViewController, public GestureLockPage {
 public:
  std::string className() const override { return GestureLockPage::kClassName; }
  // Dismisses its navigation controller, then reports, as the real page.
  void leave(int result) {
    auto self = std::static_pointer_cast<TestGesturePage>(sharedController());
    auto nav = navigationController();
    // Holding self keeps the page alive until the dismissal is over and both callbacks have run.
    // The result is reported before the dismiss block, and each callback is copied first, so it
    // may replace its own field while running.
    auto after = [self, result] {
      if (auto handle = self->successHandle) handle(result);
      if (auto block = self->disMissBlock) block(*self);
    };
    if (nav) {
      nav->dismiss(dismisAnimation, after);
    } else {
      after();
    }
  }
  void pass() { leave(1); }
  void cancel() { leave(0); }
};

class TestCertifyPage : public shell::ZQRBaseViewController, public NameCertifyPage {
 public:
  std::string className() const override { return NameCertifyPage::kClassName; }
  // Reports only: the page stays on screen until whoever set the block takes it away.
  void finish(int result, const nlohmann::json& dic) {
    if (auto block = completeBlock) block(result, dic);
  }
};

class TestRiskPage : public shell::ZQRBaseViewController, public RiskEvaluationPage {
 public:
  std::string className() const override { return RiskEvaluationPage::kClassName; }
  void finish(bool passed) {
    // The info change is reported first and with true, even when the evaluation itself did not
    // pass.
    if (auto change = infoChangeBlock) change(true);
    if (auto block = riskBlock) block(passed);
  }
};

class TestStatementView : public uikit::View, public RiskStatementView {
 public:
  // Holds weak references, so being listed does not keep a view alive; lock an entry and check it
  // before use.
  static inline std::vector<std::weak_ptr<TestStatementView>> shown;
  std::string className() const override { return RiskStatementView::kClassName; }
  void showUp(std::function<void()> confirmed) override {
    confirmed_ = std::move(confirmed);
    shown.push_back(std::static_pointer_cast<TestStatementView>(sharedView()));
    // The view holds itself, since the list above does not; confirm() or tapBeside() ends that.
    keepAlive_ = std::static_pointer_cast<TestStatementView>(sharedView());
  }
  void confirm() {
    // Letting go of keepAlive_ may destroy this view, so the block is moved to a local first and
    // no member is touched afterwards.
    auto block = std::move(confirmed_);
    keepAlive_.reset();
    if (block) block();
  }
  // Closes without running the confirmation block.
  void tapBeside() { keepAlive_.reset(); }

 private:
  std::function<void()> confirmed_;
  std::shared_ptr<TestStatementView> keepAlive_;
};

inline void registerTestGatePages() {
  auto& registry = platform::ClassRegistry::shared();
  registry.registerType<TestGesturePage, uikit::ViewController>(GestureLockPage::kClassName, "");
  registry.registerType<TestCertifyPage, uikit::ViewController>(NameCertifyPage::kClassName, "");
  registry.registerType<TestRiskPage, uikit::ViewController>(RiskEvaluationPage::kClassName, "");
  registry.registerType<TestStatementView, uikit::View>(RiskStatementView::kClassName, "");
  // The list is static and outlives a test, so views of an earlier test are dropped here.
  TestStatementView::shown.clear();
}

}  // namespace qf::session::test
