/*
 * Lets a test follow one network request from the outside. RecordingPresenter and the callback
 * from ClientEvents::completion() append to the same `seen` list, so the order of presenter and
 * completion calls can be compared directly. Both refer back to the ClientEvents object, which
 * must therefore outlive the request and stay where it is. FingerprintDouble supplies a
 * predictable device string.
 */
#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "network/ZQRNetworkErrorModel.h"
#include "network/ZQRNetworkManager.h"
#include "network/ZQRNetworkPresenter.h"
#include "platform/partners/DeviceFingerprintSdk.h"
#include "platform/runtime/RunLoop.h"

namespace qf::network::testing {

// Records what a presenter and a completion were told, in order.
struct ClientEvents {
  std::vector<std::string> seen;
  int completions = 0;
  // Holds the latest outcome only, and false also before anything has finished, so check
  // `completions` first.
  bool success = false;
  // Whether every completion ran on the main loop's thread.
  bool onMainLoop = true;
  std::shared_ptr<model::ZQRNetworkModel> object;

  ZQRCompletion completion() {
    return [this](bool ok, std::shared_ptr<model::ZQRNetworkModel> o) {
      ++completions;
      success = ok;
      object = std::move(o);
      // Once false it stays false, so a single completion on the wrong thread shows even if later
      // ones are right.
      onMainLoop = onMainLoop && platform::RunLoop::main().isLoopThread();
      seen.push_back(ok ? "done" : "failed");
    };
  }
  // Null when the last completion brought no object or one that is not an error model.
  std::shared_ptr<ZQRNetworkErrorModel> error() const { return std::dynamic_pointer_cast<ZQRNetworkErrorModel>(object); }
};

class RecordingPresenter : public ZQRNetworkPresenter {
 public:
  explicit RecordingPresenter(ClientEvents& events) : events_(events) {}
  void netWorkStartRequest() override { events_.seen.push_back("start"); }
  void netWorkEndRequestReult(bool success, const std::shared_ptr<model::ZQRNetworkModel>&) override {
    events_.seen.push_back(success ? "end" : "end failed");
  }

 private:
  ClientEvents& events_;
};

// A fingerprint SDK that answers a fixed string.
class FingerprintDouble : public platform::partners::DeviceFingerprintSdk {
 public:
  explicit FingerprintDouble(std::string value) : value_(std::move(value)) {}
  void initWithOptions(const nlohmann::json&) override {}
  std::string getDeviceInfo() override { return value_; }

 private:
  std::string value_;
};

}  // namespace qf::network::testing
