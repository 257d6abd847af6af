#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

namespace qf::network {

// The backend's reply envelope: `result` (1 = success), `code`, `message`, `data`.
class ZQRNetworkRawResponse {
 public:
  // No envelope when the reply is no JSON object, or when `result` or `code`
  // cannot be read (null, array, object, a text that is no decimal integer, a
  // number beyond 64 bits); `error` then says why (left empty for a non-object).
  static std::optional<ZQRNetworkRawResponse> initWithResponseObject(const nlohmann::json& reply,
                                                                     std::string* error = nullptr);
  // The same, taking `data` over from the reply instead of copying it.
  static std::optional<ZQRNetworkRawResponse> initWithResponseObject(nlohmann::json&& reply,
                                                                     std::string* error = nullptr);

  int64_t result() const { return result_; }
  int64_t code() const { return code_; }
  const std::optional<std::string>& message() const { return message_; }
  // Null when absent or not kept.
  const nlohmann::json& data() const { return data_; }
  bool isValid() const { return valid_; }

  // Reads `result` and `code`: a number (a fraction cut toward zero), a
  // boolean, or a text holding a decimal integer.
  static std::optional<int64_t> readInteger(const nlohmann::json& value);

 private:
  int64_t result_ = 0;
  int64_t code_ = 0;
  std::optional<std::string> message_;
  nlohmann::json data_;
  bool valid_ = false;
};

}  // namespace qf::network
