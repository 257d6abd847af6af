#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/media/CaptureConnection.h"

namespace qf::platform::media {

class CaptureSession;

// Takes still photos from the session's camera. What the camera sees is a
// shared, settable picture (a test or a driver script chooses it): each
// still delivers its JPEG bytes; with none chosen a still delivers no
// buffer. A capture completes on a background queue, as on the phone.
class CaptureStillImageOutput : public std::enable_shared_from_this<CaptureStillImageOutput> {
 public:
  static constexpr const char* kVideoCodecKey = "VideoCodecKey";
  static constexpr const char* kVideoCodecJPEG = "jpeg";

  struct SampleBuffer {
    std::vector<uint8_t> bytes;
  };
  // Buffer null (and an error text) when the capture failed.
  using Completion = std::function<void(std::shared_ptr<const SampleBuffer> buffer, const std::string& error)>;

  // What one capture was taken with.
  struct Capture {
    CaptureConnection::VideoOrientation orientation;
    double scaleAndCropFactor;
    bool delivered;
  };

  static std::shared_ptr<CaptureStillImageOutput> make();

  std::map<std::string, std::string> outputSettings;

  // The video connection; none until the output is in a session.
  std::shared_ptr<CaptureConnection> connectionForVideo() const { return connection_; }
  // The completion runs on a background queue, never inside this call. No
  // buffer when the connection is not this output's or is disabled, the
  // session is not running or has no camera input, or no picture is chosen.
  void captureStillImageAsynchronously(const std::shared_ptr<CaptureConnection>& connection, Completion completion);
  const std::vector<Capture>& captures() const { return captures_; }

  static std::vector<uint8_t> jpegStillImageDataRepresentation(const SampleBuffer& buffer);

  // The picture in front of the camera, for every following still.
  static void setStillImageBytes(std::vector<uint8_t> bytes);
  // A JPEG file is taken as it is, a PNG one re-encoded as JPEG, anything
  // else handed on unchanged (a still that does not decode). False when the
  // file cannot be read; the chosen picture is then unchanged.
  static bool setStillImageFile(const std::filesystem::path& file);
  static void clearStillImage();
  static std::optional<std::vector<uint8_t>> stillImageBytes();

 private:
  friend class CaptureSession;
  std::weak_ptr<CaptureSession> session_;
  std::shared_ptr<CaptureConnection> connection_;
  std::vector<Capture> captures_;
};

}  // namespace qf::platform::media
