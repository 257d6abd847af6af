/*
 * Serves stills from one process-wide optional byte vector, which the static setters fill or empty
 * and each successful capture copies. A capture tests its connection, its session and the picture
 * on the caller's thread, records the attempt, and posts either a buffer or an error text to the
 * global queue.
 */
#include "platform/media/CaptureStillImageOutput.h"

#include <fstream>
#include <iterator>

#include "platform/media/CaptureSession.h"
#include "platform/media/ImageCodec.h"
#include "platform/runtime/DispatchQueue.h"
#include "platform/runtime/Runtime.h"

namespace qf::platform::media {

namespace {

// The restart hook is registered inside the static's initialiser, so it is added once, on first
// use, and a process that never touches the picture adds none.
std::optional<std::vector<uint8_t>>& chosenStill() {
  static std::optional<std::vector<uint8_t>> still = [] {
    Runtime::addRestartHook("platform.media.still", [] { CaptureStillImageOutput::clearStillImage(); });
    return std::optional<std::vector<uint8_t>>{};
  }();
  return still;
}

bool looksLikeJpeg(const std::vector<uint8_t>& bytes) {
  return bytes.size() >= 3 && bytes[0] == 0xFF && bytes[1] == 0xD8 && bytes[2] == 0xFF;
}

}  // namespace

std::shared_ptr<CaptureStillImageOutput> CaptureStillImageOutput::make() {
  return std::make_shared<CaptureStillImageOutput>();
}

void CaptureStillImageOutput::captureStillImageAsynchronously(const std::shared_ptr<CaptureConnection>& connection,
                                                              Completion completion) {
  std::string error;
  auto session = session_.lock();
  // The null test has to come first: an output with no connection of its own would otherwise match
  // a null argument.
  if (!connection || connection != connection_) {
    error = "the connection is not this output's";
  } else if (!connection->enabled) {
    error = "the connection is disabled";
  } else if (!session || !session->isRunning()) {
    error = "the session is not running";
  } else if (session->inputs().empty()) {
    error = "the session has no camera";
  } else if (!chosenStill()) {
    error = "the camera sees nothing";
  }
  std::shared_ptr<const SampleBuffer> buffer;
  // The bytes are copied now, so a picture set or cleared before the completion runs does not
  // alter this still.
  if (error.empty()) buffer = std::make_shared<const SampleBuffer>(SampleBuffer{*chosenStill()});
  // Refused captures are recorded too, with `delivered` false. Only a null connection leaves no
  // record, as there is no orientation or crop factor to read.
  if (connection) captures_.push_back({connection->videoOrientation(), connection->videoScaleAndCropFactor(), bool(buffer)});
  DispatchQueue::global().async([completion = std::move(completion), buffer, error] {
    if (completion) completion(buffer, error);
  });
}

std::vector<uint8_t> CaptureStillImageOutput::jpegStillImageDataRepresentation(const SampleBuffer& buffer) {
  return buffer.bytes;
}

void CaptureStillImageOutput::setStillImageBytes(std::vector<uint8_t> bytes) { chosenStill() = std::move(bytes); }

bool CaptureStillImageOutput::setStillImageFile(const std::filesystem::path& file) {
  std::error_code ec;
  if (!std::filesystem::is_regular_file(file, ec)) return false;
  auto size = std::filesystem::file_size(file, ec);
  // Checked before reading, so a file over the limit is never loaded into memory.
  if (ec || size > ImageCodec::kMaxInputBytes) return false;
  std::ifstream in(file, std::ios::binary);
  if (!in) return false;
  std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  if (!looksLikeJpeg(bytes)) {
    if (auto image = ImageCodec::shared().decode(bytes)) {
      auto jpeg = ImageCodec::shared().encodeJPEG(*image, 0.9);
      // An empty result means the encoder failed; the file's own bytes then stay, rather than an
      // empty still.
      if (!jpeg.empty()) bytes = std::move(jpeg);
    }
  }
  chosenStill() = std::move(bytes);
  return true;
}

void CaptureStillImageOutput::clearStillImage() { chosenStill().reset(); }

std::optional<std::vector<uint8_t>> CaptureStillImageOutput::stillImageBytes() { return chosenStill(); }

}  // namespace qf::platform::media
