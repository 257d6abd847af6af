#pragma once

#include "shell/services/ZAppender.h"

namespace qf::shell {

// The start-up appender: it takes every message and writes none.
class ZConsoleAppender : public ZAppender {
 public:
  using ZAppender::ZAppender;
  void handleMessage(const std::string&, int64_t) override {}
};

}  // namespace qf::shell
