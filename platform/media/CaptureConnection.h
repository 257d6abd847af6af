#pragma once

namespace qf::platform::media {

// The still output's link to the session's video: how the next stills are
// turned and cropped.
class CaptureConnection {
 public:
  // Numbered as the phone numbers them: a device held in landscape left
  // (device orientation 3) gives the video orientation 3, landscape right.
  enum class VideoOrientation { Portrait = 1, PortraitUpsideDown = 2, LandscapeRight = 3, LandscapeLeft = 4 };
  static constexpr double kDefaultMaxScaleAndCropFactor = 4.0;

  VideoOrientation videoOrientation() const { return orientation_; }
  void setVideoOrientation(VideoOrientation orientation) { orientation_ = orientation; }

  // Kept between 1 and the maximum.
  double videoScaleAndCropFactor() const { return factor_; }
  void setVideoScaleAndCropFactor(double factor);
  double videoMaxScaleAndCropFactor() const { return maxFactor_; }
  // The camera's limit (tests choose it); a lower limit lowers the factor.
  void setVideoMaxScaleAndCropFactor(double maximum);

  bool enabled = true;

 private:
  VideoOrientation orientation_ = VideoOrientation::Portrait;
  double factor_ = 1.0;
  double maxFactor_ = kDefaultMaxScaleAndCropFactor;
};

}  // namespace qf::platform::media
