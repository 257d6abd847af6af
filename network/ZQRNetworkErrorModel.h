#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "model/ZQRNetworkModel.h"
#include "platform/net/HttpTransport.h"

namespace qf::network {

// The platform error an error model carries: domain, code, description.
using ZQRError = platform::HttpError;

// What every failed request hands to its completion.
class ZQRNetworkErrorModel : public model::ZQRNetworkModel {
 public:
  ZQRNetworkErrorModel() = default;
  // A given message (the empty text included) wins; without one the fixed
  // text for the code fills in.
  ZQRNetworkErrorModel(int64_t code, std::optional<std::string> message, std::optional<ZQRError> error);

  static std::shared_ptr<ZQRNetworkErrorModel> modelWithCode(int64_t code, std::optional<std::string> message,
                                                             std::optional<ZQRError> error);
  // Code 1, "网络连接失败，请稍后重试".
  static std::shared_ptr<ZQRNetworkErrorModel> modelNetworkError(std::optional<ZQRError> error);
  // Code 2, "服务异常，请一会再试".
  static std::shared_ptr<ZQRNetworkErrorModel> modelResponseFormatError(std::optional<ZQRError> error);
  static std::string codeStateTranslate(int64_t code);

  int64_t code() const { return code_; }
  const std::string& message() const { return message_; }
  const std::optional<ZQRError>& error() const { return error_; }
  // A request the caller cancelled; presenters show nothing for it.
  bool isCancelled() const { return error_ && error_->code == platform::kHttpErrorCancelled; }

 private:
  int64_t code_ = 0;
  std::string message_;
  std::optional<ZQRError> error_;
};

}  // namespace qf::network
