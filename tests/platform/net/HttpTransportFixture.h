#pragma once

#include <cstdlib>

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
    // One fresh folder per test; a parameterised test's name holds a "/",
    // so the name is not part of the path.
    std::string pattern = (std::filesystem::temp_directory_path() / "qf-net-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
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
