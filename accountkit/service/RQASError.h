#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

namespace qf::accountkit {

// A transport or partner-SDK failure handed to a failure closure. Its
// description never holds a query, header value or body.
struct RQASError {
  std::string domain;
  int code = 0;
  std::string description;
};

// Failure closure of every account operation: (error or none, the service's
// `errorCode` as sent (number or text) or the number 0, message).
using RQASFailureBlock =
    std::function<void(const std::optional<RQASError>& error, const nlohmann::json& errorCode, const std::string& message)>;
using RQASAnswerBlock = std::function<void(const nlohmann::json& answer)>;

// The integer reading of an `errorCode` that may arrive as a number or text.
int64_t RQAS_errorCodeValue(const nlohmann::json& errorCode);

}  // namespace qf::accountkit
