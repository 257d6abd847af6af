/*
 * Turns a decoded JSON reply into an envelope and refuses one whose status numbers cannot be read.
 * Both forms share one reading of those numbers; the moving form lifts the payload out first and
 * puts it back afterwards. A payload survives only when the result is 1 and it is an object.
 */
#include "network/ZQRNetworkRawResponse.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <utility>

namespace qf::network {

using nlohmann::json;

std::optional<int64_t> ZQRNetworkRawResponse::readInteger(const json& value) {
  switch (value.type()) {
    case json::value_t::number_integer:
      return value.get<int64_t>();
    case json::value_t::number_unsigned: {
      uint64_t u = value.get<uint64_t>();
      // The JSON parser stores a plain non-negative literal as unsigned, so ordinary codes pass
      // here; 9223372036854775808 is one past the limit and gives none.
      if (u > static_cast<uint64_t>(std::numeric_limits<int64_t>::max())) return std::nullopt;
      return static_cast<int64_t>(u);
    }
    case json::value_t::number_float: {
      double d = value.get<double>();
      // 2^63 is exact as a double but one past the largest int64, hence >= above and < below;
      // casting a value outside that range is undefined. -1.9 becomes -1.
      if (!std::isfinite(d) || d >= 9223372036854775808.0 || d < -9223372036854775808.0) return std::nullopt;
      return static_cast<int64_t>(d);
    }
    case json::value_t::boolean:
      return value.get<bool>() ? 1 : 0;
    case json::value_t::string: {
      const std::string& text = value.get_ref<const std::string&>();
      const char* begin = text.data();
      const char* end = begin + text.size();
      // from_chars accepts a minus but no plus, so "+7" needs this skip.
      if (begin != end && *begin == '+') ++begin;
      int64_t n = 0;
      auto [ptr, ec] = std::from_chars(begin, end, n);
      // Checking the end pointer refuses partly numeric text such as "12a".
      if (begin == end || ec != std::errc() || ptr != end) return std::nullopt;
      return n;
    }
    default:
      return std::nullopt;
  }
}

std::optional<ZQRNetworkRawResponse> ZQRNetworkRawResponse::initWithResponseObject(const json& reply, std::string* error) {
  if (!reply.is_object()) return std::nullopt;
  ZQRNetworkRawResponse envelope;
  for (const char* key : {"result", "code"}) {
    auto it = reply.find(key);
    // An absent key keeps 0, so a reply without "result" is not a success, while a null one fails
    // the envelope.
    if (it == reply.end()) continue;
    auto n = readInteger(*it);
    if (!n) {
      if (error) *error = std::string("the reply's \"") + key + "\" is not an integer";
      return std::nullopt;
    }
    (std::string(key) == "result" ? envelope.result_ : envelope.code_) = *n;
  }
  if (auto it = reply.find("message"); it != reply.end() && it->is_string()) envelope.message_ = it->get<std::string>();
  if (auto it = reply.find("data"); it != reply.end()) envelope.data_ = *it;
  envelope.valid_ = true;
  if (envelope.result_ == 1) {
    if (!envelope.data_.is_null() && !envelope.data_.is_object()) {
      envelope.valid_ = false;
      envelope.data_ = nullptr;
    }
  } else {
    envelope.data_ = nullptr;
  }
  return envelope;
}

std::optional<ZQRNetworkRawResponse> ZQRNetworkRawResponse::initWithResponseObject(json&& reply, std::string* error) {
  json data;
  if (reply.is_object()) {
    if (auto it = reply.find("data"); it != reply.end()) {
      data = std::move(*it);
      reply.erase(it);
    }
  }
  // The payload is already out, so this call cannot judge it; the checks below do.
  auto envelope = initWithResponseObject(std::as_const(reply), error);
  if (envelope && envelope->result_ == 1 && !data.is_null()) {
    // Read as the copying form reads it: only an object is kept.
    if (data.is_object()) {
      envelope->data_ = std::move(data);
    } else {
      envelope->valid_ = false;
    }
  }
  return envelope;
}

}  // namespace qf::network
