#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <vector>

#include "platform/ui/Image.h"

namespace qf::platform::media {

// Decodes PNG and JPEG into the toolkit's images, redraws an image at another
// size and encodes PNG and JPEG. Failures give nothing (a null image or no
// bytes), never an exception. The shared codec is the real one; tests may
// install a double.
class ImageCodec {
 public:
  // Bytes larger than this, or a picture of more pixels, are refused.
  static constexpr size_t kMaxInputBytes = 64u << 20;
  static constexpr uint64_t kMaxPixels = uikit::Image::kMaxPixels;
  // A progressive JPEG of more scans is refused: each scan passes over the
  // whole picture again, so a few kilobytes of tiny scans can take minutes.
  // Real encoders write about ten.
  static constexpr int kMaxJpegScans = 100;
  // The same cost bounded by its product: pixels times scans read. A
  // picture of the largest size with the usual ten scans fits; a large one
  // of many scans is refused as soon as the scan that passes it starts.
  static constexpr uint64_t kMaxJpegPixelScans = 400'000'000;

  virtual ~ImageCodec() = default;
  static ImageCodec& shared();
  // nullptr puts the real codec back.
  static void setShared(std::shared_ptr<ImageCodec> codec);

  // PNG or JPEG by their signatures; the image's point size is its pixel
  // size divided by `scale`.
  virtual std::shared_ptr<uikit::Image> decode(const std::vector<uint8_t>& bytes, double scale = 1);
  // A regular file read with the same limit.
  std::shared_ptr<uikit::Image> decodeFile(const std::filesystem::path& path, double scale = 1);
  // The image drawn into a bitmap of `points` (rounded to whole pixels) at
  // scale 1; null when that size is empty or too large.
  virtual std::shared_ptr<uikit::Image> redraw(const uikit::Image& image, uikit::Size points);
  virtual std::vector<uint8_t> encodePNG(const uikit::Image& image);
  // Quality 0 to 1.
  virtual std::vector<uint8_t> encodeJPEG(const uikit::Image& image, double quality);
};

}  // namespace qf::platform::media
