#pragma once

#include <optional>

#include <gtest/gtest.h>

#include "tests/support/runtime/ScopedRuntime.h"

namespace qf::testing {

// Base of tests that use the runtime: each test gets a ScopedRuntime. A
// derived fixture that overrides SetUp/TearDown calls these first/last.
class RuntimeFixture : public ::testing::Test {
 protected:
  RuntimeFixture() = default;
  explicit RuntimeFixture(ScopedRuntime::Options options) : options_(options) {}

  void SetUp() override { runtime_.emplace(options_); }
  void TearDown() override { runtime_.reset(); }

  ScopedRuntime& runtime() { return *runtime_; }
  const std::filesystem::path& sandboxRoot() const { return runtime_->sandboxRoot(); }
  platform::RunLoop& loop() const { return runtime_->loop(); }
  void advance(double seconds) const { runtime_->advance(seconds); }
  void runUntilIdle() const { runtime_->runUntilIdle(); }
  void restart() const { runtime_->restart(); }
  bool hasReport(std::string_view text) const { return runtime_->hasReport(text); }

  ScopedRuntime::Options options_;

 private:
  std::optional<ScopedRuntime> runtime_;
};

}  // namespace qf::testing
