#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "network/RequestStatistics.h"
#include "network/ServerConfig.h"
#include "network/SessionSource.h"
#include "network/ZQRNetworkErrorModel.h"
#include "network/ZQRNetworkManager.h"
#include "platform/net/CookieJar.h"
#include "platform/net/HttpTransport.h"
#include "platform/settings/AppSettings.h"
#include "tests/support/net/CertificateFactory.h"
#include "tests/support/net/LoopbackServer.h"
#include "tests/support/net/PumpUntil.h"
#include "tests/support/runtime/RuntimeFixture.h"

namespace qf::network::testing {

struct TestSession : SessionSource {
  bool loggedIn = false;
  std::string token;
  std::string uid;
  bool isUserLogin() const override { return loggedIn; }
  std::string ssoToken() const override { return token; }
  std::string userId() const override { return uid; }
};

struct TestServerConfig : ServerConfig {
  std::string host = "127.0.0.1";
  bool pinning = true;
  std::string restServerURL() const override { return host; }
  bool boolAuthSslCertificate() const override { return pinning; }
};

struct RecordingStatistics : RequestStatistics {
  std::vector<std::pair<std::string, double>> durations;
  std::vector<std::string>* events = nullptr;
  void zqr_requestDurationWithUrl(const std::string& url, double seconds) override {
    durations.emplace_back(url, seconds);
    if (events) events->push_back("duration");
  }
};

// What one completion received.
struct Result {
  int calls = 0;
  bool success = false;
  std::shared_ptr<model::ZQRNetworkModel> object;

  std::shared_ptr<ZQRNetworkErrorModel> error() const { return std::dynamic_pointer_cast<ZQRNetworkErrorModel>(object); }
  ZQRCompletion completion() {
    return [this](bool ok, std::shared_ptr<model::ZQRNetworkModel> o) {
      ++calls;
      success = ok;
      object = std::move(o);
    };
  }
};

// A fresh runtime, a transport of the test's own, the seams replaced by
// doubles, and a pinned TLS loopback server as the REST host.
class NetworkCoreFixture : public qf::testing::RuntimeFixture {
 protected:
  void SetUp() override {
    RuntimeFixture::SetUp();
    transport_ = std::make_shared<platform::HttpTransport>();
    ZQRNetworkManager::setTransport(transport_);
    session_ = std::make_shared<TestSession>();
    setSessionSource(session_);
    config_ = std::make_shared<TestServerConfig>();
    setServerConfig(config_);
    stats_ = std::make_shared<RecordingStatistics>();
    setRequestStatistics(stats_);
    platform::CookieJar::shared()->clear();
    certDir_ = sandboxRoot() / "certs";
    cert_ = qf::testing::CertificateFactory::selfSigned();
    qf::testing::CertificateFactory::write(cert_, certDir_, "server");
    platform::AppSettings settings;
    settings.pinnedCertificate = cert_.derFile.string();
    platform::AppSettings::setShared(settings);
  }
  void TearDown() override {
    // The transport is the test's alone: ending it cancels what the test left
    // running, whose completions (which may hold the test's locals) never
    // run, and closes their connections, so the servers stop at once.
    ZQRNetworkManager::setTransport(nullptr);
    transport_.reset();
    servers_.clear();
    setSessionSource(nullptr);
    setServerConfig(nullptr);
    setRequestStatistics(nullptr);
    platform::AppSettings::setShared(platform::AppSettings());
    platform::CookieJar::shared()->clear();
    RuntimeFixture::TearDown();
  }

  // A TLS server for the test certificate, made the REST host.
  qf::testing::LoopbackServer& restServer() {
    if (!rest_) {
      servers_.push_back(qf::testing::LoopbackServer::tls(cert_));
      rest_ = servers_.back().get();
      config_->host = rest_->hostAndPort();
    }
    return *rest_;
  }
  qf::testing::LoopbackServer& addServer(std::unique_ptr<qf::testing::LoopbackServer> server) {
    servers_.push_back(std::move(server));
    return *servers_.back();
  }
  void setSettings(const std::function<void(platform::AppSettings&)>& change) {
    platform::AppSettings settings = platform::AppSettings::shared();
    change(settings);
    platform::AppSettings::setShared(settings);
  }

  bool waitFor(const Result& result) {
    bool ok = qf::testing::pumpUntil([&] { return result.calls > 0; });
    runUntilIdle();
    return ok;
  }

  std::shared_ptr<platform::HttpTransport> transport_;
  std::shared_ptr<TestSession> session_;
  std::shared_ptr<TestServerConfig> config_;
  std::shared_ptr<RecordingStatistics> stats_;
  std::filesystem::path certDir_;
  qf::testing::TestCertificate cert_;
  std::vector<std::unique_ptr<qf::testing::LoopbackServer>> servers_;
  qf::testing::LoopbackServer* rest_ = nullptr;
};

}  // namespace qf::network::testing
