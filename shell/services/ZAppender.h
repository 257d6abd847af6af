#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "shell/services/ZLayout.h"

namespace qf::shell {

// Where the logger's messages go; the base writes nothing.
class ZAppender {
 public:
  explicit ZAppender(std::shared_ptr<ZLayout> layout) : layout_(std::move(layout)) {}
  virtual ~ZAppender() = default;

  const std::shared_ptr<ZLayout>& layout() const { return layout_; }
  void setLayout(std::shared_ptr<ZLayout> layout) { layout_ = std::move(layout); }

  // `level` is the message's own level, handed over with it.
  virtual void handleMessage(const std::string& message, int64_t level) {}

 private:
  std::shared_ptr<ZLayout> layout_;
};

}  // namespace qf::shell
