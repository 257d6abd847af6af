#pragma once

#include <cstdint>
#include <memory>

#include "tracker/MsgBase.h"

namespace qf::tracker {

// A message whose reply was bad, waiting in memory for another attempt.
struct RcvErrMsg {
  std::unique_ptr<MsgBase> msg;
  int32_t count = 1;  // bad replies so far
};

}  // namespace qf::tracker
