#pragma once

// The check every login makes of the session values its answer gives.

#include <algorithm>
#include <initializer_list>
#include <string_view>

#include "accountkit/service/RQASError.h"
#include "accountkit/service/RQASLogger.h"
#include "accountkit/service/RQASResourceBundle.h"
#include "platform/net/ReplyHead.h"

namespace qf::accountkit {

inline constexpr const char* kTextBadData = "数据格式错误";

// The session's values go back out in request headers (the token in a
// cookie, the token and user id in the extensions header): an answer whose
// value holds a control byte fails its login where it arrives, so such a
// value is never stored nor sent.
inline bool RQAS_refusedSessionValues(std::initializer_list<std::string_view> values,
                                      const RQASFailureBlock& failure) {
  if (std::none_of(values.begin(), values.end(), [](std::string_view v) { return platform::holdsControlByte(v); }))
    return false;
  RQASLogger::logWithType(RQASLogTypeError, "The login answer's session token or user id holds a control byte; "
                                            "the login failed and nothing of it was kept.");
  if (failure) failure(std::nullopt, 0, RQAS_kitText(kTextBadData));
  return true;
}

}  // namespace qf::accountkit
