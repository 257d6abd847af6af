/*
 * Stores each message and its level in call order, without formatting them, so that a test can
 * read back what was logged.
 */
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "shell/services/ZAppender.h"

namespace qf::shell::testing {

// Keeps what the logger hands over.
class CapturingAppender : public ZAppender {
 public:
  struct Entry {
    std::string message;
    int64_t level;
  };
  CapturingAppender() : ZAppender(std::make_shared<ZLayout>()) {}
  void handleMessage(const std::string& message, int64_t level) override { entries.push_back({message, level}); }
  std::vector<Entry> entries;
};

}  // namespace qf::shell::testing
