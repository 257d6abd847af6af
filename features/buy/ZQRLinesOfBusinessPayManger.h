#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/ui/ViewController.h"

namespace qf::buy {

// A purchase another business line (a web page) sends the user into: a
// fixed-term one opens the product's detail page, a current-deposit one is
// only remembered. Nothing reads the remembered state yet; such a purchase
// ends on the result pages like any other.
class ZQRLinesOfBusinessPayManger {
 public:
  static constexpr const char* kDetailPageClassName = "ZQRFixedFinacialDetailViewController";
  using PayResultBlock = std::function<void(const nlohmann::json& result, int64_t status)>;

  static ZQRLinesOfBusinessPayManger& sharLinesOfBusinessPayMangerDefault();

  void payFixedDepositLinesWithDisplayCode(const std::string& displayCode, const std::string& venderCode,
                                           const std::shared_ptr<uikit::ViewController>& currentViewController,
                                           PayResultBlock payResultBlock);
  void payCurrentDepositLinesWithDisplayCode(const std::string& displayCode, const std::string& venderCode,
                                             const std::shared_ptr<uikit::ViewController>& currentViewController,
                                             PayResultBlock payResultBlock);
  void reset();

  bool isActivation() const;
  void setIsActivation(bool active);
  PayResultBlock paySdkFinished() const;
  void setPaySdkFinished(PayResultBlock block);
  std::function<void()> cancleSDK() const;
  void setCancleSDK(std::function<void()> block);
  // Held weakly: nothing reads it, and it must not keep a page alive.
  std::shared_ptr<uikit::ViewController> currentController() const;
  void setCurrentController(const std::shared_ptr<uikit::ViewController>& page);

 private:
  void start(const std::shared_ptr<uikit::ViewController>& page, PayResultBlock block);

  mutable std::mutex mutex_;
  bool isActivation_ = false;
  PayResultBlock paySdkFinished_;
  std::function<void()> cancleSDK_;
  std::weak_ptr<uikit::ViewController> currentController_;
};

}  // namespace qf::buy
