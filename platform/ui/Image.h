#pragma once

#include <filesystem>
#include <map>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/ui/Bitmap.h"
#include "platform/ui/Color.h"
#include "platform/ui/Geometry.h"

namespace qf::uikit {

// An image: a size in points, a scale (pixels per point) and, unless it is a
// bundle image this stand-in cannot decode, its RGBA pixels. Images are
// immutable; operations make new ones.
//
// A picture from a camera may carry an orientation: its pixels are stored
// as the sensor saw them and are shown turned (and perhaps mirrored).
// size() is the size as shown; bitmap() and the pixel sizes are the stored
// pixels.
class Image {
 public:
  // The most pixels a picture may have: the decoder refuses larger ones, and
  // a resource file whose header claims more is read as unreadable.
  static constexpr uint64_t kMaxPixels = 40'000'000;

  enum class RenderingMode { Automatic, AlwaysOriginal, AlwaysTemplate };
  // How the stored pixels turn to be shown upright: Left is a quarter turn
  // anticlockwise, Right clockwise; the mirrored ones also flip left to
  // right (LeftMirrored shows the stored pixels transposed).
  enum class Orientation { Up, Down, Left, Right, UpMirrored, DownMirrored, LeftMirrored, RightMirrored };

  // A named image of the app's resources: one registered with
  // registerNamed(), else the bundle's file of that name, with no pixels but
  // the size its PNG header gives (pixels over the @2x/@3x scale of the file's
  // name), read once per name; a file that is no readable PNG has size zero
  // and is reported once. Absent when neither knows the name.
  static std::shared_ptr<Image> named(const std::string& name);
  static bool exists(const std::string& name) { return named(name) != nullptr; }
  // A resource file as an image of that name, sized as named() sizes it
  // (for resources found outside the bundle's Images folder).
  static std::shared_ptr<Image> resourceFile(const std::string& name, const std::filesystem::path& file);
  static void registerNamed(const std::string& name, std::shared_ptr<Image> image);
  static void clearRegistered();

  static std::shared_ptr<Image> solid(Color color, Size size, double scale = 1);
  // Absent for an invalid bitmap or a scale that is not positive.
  static std::shared_ptr<Image> fromBitmap(Bitmap bitmap, double scale = 1, std::string name = {});

  const std::string& name() const { return name_; }
  Size size() const { return size_; }
  double scale() const { return scale_; }
  int pixelWidth() const { return bitmap_ ? bitmap_->width : static_cast<int>(size_.width * scale_); }
  int pixelHeight() const { return bitmap_ ? bitmap_->height : static_cast<int>(size_.height * scale_); }
  bool hasPixels() const { return bitmap_.has_value(); }
  // The pixels; a bundle image without pixels reads as transparent pixels of its size.
  Bitmap bitmap() const;
  // True when every pixel is fully opaque.
  bool isOpaque() const;
  // True when the picture hides what is behind it: its pixels are all
  // opaque, or, known only by its file, that PNG has neither an alpha
  // channel nor a transparent colour.
  bool drawsOpaque() const { return bitmap_ ? isOpaque() : opaqueFile_; }

  // The image's shape (its alpha) filled with the colour; same size and scale.
  std::shared_ptr<Image> tinted(Color color) const;
  // Pixel rectangle clamped to the image; absent when nothing is left.
  std::shared_ptr<Image> cropped(int x, int y, int w, int h) const;
  std::shared_ptr<Image> withRenderingMode(RenderingMode mode) const;
  RenderingMode renderingMode() const { return mode_; }
  // The same pixels shown in that orientation (a quarter turn swaps the
  // shown width and height).
  std::shared_ptr<Image> withOrientation(Orientation orientation) const;
  Orientation orientation() const { return orientation_; }
  static bool isQuarterTurn(Orientation orientation) {
    return orientation == Orientation::Left || orientation == Orientation::Right ||
           orientation == Orientation::LeftMirrored || orientation == Orientation::RightMirrored;
  }
  // Between its caps a resizable image tiles, or stretches in stretch mode.
  enum class ResizingMode { Tile, Stretch };
  std::shared_ptr<Image> resizableImage(EdgeInsets insets, ResizingMode mode) const;
  EdgeInsets capInsets;
  ResizingMode resizingMode = ResizingMode::Tile;

  Image(std::string name, Size size, double scale, std::optional<Bitmap> bitmap)
      : name_(std::move(name)), size_(size), scale_(scale), bitmap_(std::move(bitmap)) {}

 private:
  std::string name_;
  Size size_;
  double scale_ = 1;
  std::optional<Bitmap> bitmap_;
  bool opaqueFile_ = false;
  RenderingMode mode_ = RenderingMode::Automatic;
  Orientation orientation_ = Orientation::Up;
};

}  // namespace qf::uikit
