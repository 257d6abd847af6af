/*
 * Holds the scale factor between 1 and a limit that can move.
 */
#include "platform/media/CaptureConnection.h"

#include <algorithm>

namespace qf::platform::media {

void CaptureConnection::setVideoScaleAndCropFactor(double factor) { factor_ = std::clamp(factor, 1.0, maxFactor_); }

void CaptureConnection::setVideoMaxScaleAndCropFactor(double maximum) {
  // std::clamp needs a limit of at least 1.
  maxFactor_ = std::max(1.0, maximum);
  factor_ = std::min(factor_, maxFactor_);
}

}  // namespace qf::platform::media
