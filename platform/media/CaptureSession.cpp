/*
 * Links one camera input and a set of still outputs to a session, and counts how changes are
 * grouped. Each successful add or remove ends in changed(), which looks at the running flag and
 * the configuration depth.
 */
#include "platform/media/CaptureSession.h"

#include <algorithm>

namespace qf::platform::media {

std::shared_ptr<CaptureSession> CaptureSession::make() { return std::make_shared<CaptureSession>(); }

bool CaptureSession::canAddInput(const std::shared_ptr<CaptureDeviceInput>& input) const {
  // One camera feeds a session at a time.
  return input && inputs_.empty();
}

bool CaptureSession::addInput(const std::shared_ptr<CaptureDeviceInput>& input) {
  if (!canAddInput(input)) return false;
  inputs_.push_back(input);
  changed();
  return true;
}

void CaptureSession::removeInput(const std::shared_ptr<CaptureDeviceInput>& input) {
  auto it = std::find(inputs_.begin(), inputs_.end(), input);
  if (it == inputs_.end()) return;
  inputs_.erase(it);
  changed();
}

bool CaptureSession::canAddOutput(const std::shared_ptr<CaptureStillImageOutput>& output) const {
  // An output whose former session has been destroyed can be added again, as its weak link no
  // longer locks.
  return output && !output->session_.lock() && std::find(outputs_.begin(), outputs_.end(), output) == outputs_.end();
}

bool CaptureSession::addOutput(const std::shared_ptr<CaptureStillImageOutput>& output) {
  if (!canAddOutput(output)) return false;
  outputs_.push_back(output);
  // The session owns the output, so the link back is weak to avoid a cycle. It needs a session
  // held by a shared_ptr, as make() gives.
  output->session_ = weak_from_this();
  // Each attachment starts with a fresh connection: portrait, factor 1.
  output->connection_ = std::make_shared<CaptureConnection>();
  changed();
  return true;
}

void CaptureSession::removeOutput(const std::shared_ptr<CaptureStillImageOutput>& output) {
  auto it = std::find(outputs_.begin(), outputs_.end(), output);
  if (it == outputs_.end()) return;
  outputs_.erase(it);
  output->session_.reset();
  output->connection_.reset();
  changed();
}

void CaptureSession::beginConfiguration() { ++configuring_; }

void CaptureSession::commitConfiguration() {
  if (configuring_ == 0) return;
  // Only the outermost commit counts: begin, begin, commit, commit takes the depth through 1, 2,
  // 1, 0 and adds one.
  if (--configuring_ == 0) ++commits_;
}

void CaptureSession::changed() {
  if (running_ && configuring_ == 0) ++unbatched_;
}

}  // namespace qf::platform::media
