/*
 * Runs a test against fixed example hosts instead of the settings in force, which are saved in
 * SetUp and put back in TearDown.
 */
#pragma once

#include <gtest/gtest.h>

#include "platform/settings/AppSettings.h"
#include "tests/support/runtime/RuntimeFixture.h"

namespace qf::shell::testing {

// A fresh runtime with known hosts; the settings are put back afterwards.
class ShellServicesFixture : public qf::testing::RuntimeFixture {
 protected:
  void SetUp() override {
    RuntimeFixture::SetUp();
    saved_ = platform::AppSettings::shared();
    platform::AppSettings settings;
    settings.hosts = {"d.example", "t.example", "p.example", "w.example"};
    platform::AppSettings::setShared(settings);
  }
  void TearDown() override {
    platform::AppSettings::setShared(saved_);
    RuntimeFixture::TearDown();
  }

  // The change is made on a copy, which is then published whole. TearDown undoes it, so a test
  // need not.
  void changeSettings(const std::function<void(platform::AppSettings&)>& change) {
    platform::AppSettings settings = platform::AppSettings::shared();
    change(settings);
    platform::AppSettings::setShared(settings);
  }

 private:
  platform::AppSettings saved_;
};

}  // namespace qf::shell::testing
