#pragma once

// A transport of its own and a fresh temporary folder per test (and a test
// CA for the TLS ones); shared by the transport's test files.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "platform/net/HttpTransport.h"
#include "platform/runtime/RunLoop.h"
#include "tests/support/net/CertificateFactory.h"
#include "tests/support/net/PumpUntil.h"

namespace qf::platform {

class HttpTransportTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RunLoop::resetMain(RunLoop::Mode::Virtual);
    dir_ = std::filesystem::temp_directory_path() /
           ("qf-net-" + std::to_string(::getpid()) + "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
    transport_ = std::make_unique<HttpTransport>();
  }
  void TearDown() override {
    transport_.reset();
    std::filesystem::remove_all(dir_);
  }

  // Sends and pumps the main loop until the single completion arrives.
  HttpOutcome exchange(HttpRequest request) {
    std::optional<HttpOutcome> outcome;
    int calls = 0;
    transport_->send(std::move(request), [&](const HttpOutcome& o) {
      outcome = o;
      ++calls;
    });
    EXPECT_TRUE(testing::pumpUntil([&] { return outcome.has_value(); }));
    RunLoop::main().runUntilIdle();
    EXPECT_EQ(calls, 1);
    return outcome.value_or(HttpOutcome{});
  }

  static HttpRequest get(const std::string& url) {
    HttpRequest r;
    r.url = url;
    return r;
  }

  std::filesystem::path dir_;
  std::unique_ptr<HttpTransport> transport_;
};

class HttpTransportTlsTest : public HttpTransportTest {
 protected:
  void SetUp() override {
    HttpTransportTest::SetUp();
    ca_ = testing::CertificateFactory::testCa();
    testing::CertificateFactory::write(ca_, dir_, "ca");
  }
  testing::TestCertificate serverCert(const std::string& stem, testing::CertificateFactory::Options options = {},
                                      bool signedByCa = true) {
    auto cert = signedByCa ? testing::CertificateFactory::issuedBy(ca_, options)
                           : testing::CertificateFactory::selfSigned(options);
    testing::CertificateFactory::write(cert, dir_, stem);
    return cert;
  }
  testing::TestCertificate ca_;
};

}  // namespace qf::platform
