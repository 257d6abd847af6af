#include "platform/ui/Image.h"

#include <array>
#include <cmath>
#include <fstream>
#include <mutex>

#include "platform/runtime/Bundle.h"
#include "platform/runtime/Runtime.h"

namespace qf::uikit {
namespace {

std::mutex& registryMutex() {
  static std::mutex m;
  return m;
}

std::map<std::string, std::shared_ptr<Image>>& namedImages() {
  static std::map<std::string, std::shared_ptr<Image>> r;
  return r;
}

// The resources' images by name and file, read once: their size is all a
// page needs of them.
std::map<std::pair<std::string, std::string>, std::shared_ptr<Image>>& resourceImages() {
  static std::map<std::pair<std::string, std::string>, std::shared_ptr<Image>> r;
  return r;
}

// Pixels per point from the file's name: "arrow@2x.png" is drawn at 2.
double scaleOfFile(const std::filesystem::path& file) {
  const std::string stem = file.stem().string();
  if (stem.ends_with("@3x")) return 3;
  if (stem.ends_with("@2x")) return 2;
  return 1;
}

// Width and height from a PNG's header (its signature, then the IHDR chunk
// first); absent for anything else. `tooLarge` tells a header that claims
// more pixels than any picture may have, which is read as no size: a size
// is all a page takes from a resource, and one that large would have it
// lay out and tint a picture no decoder would ever make.
std::optional<std::pair<uint32_t, uint32_t>> pngPixelSize(const std::filesystem::path& file, bool& tooLarge) {
  tooLarge = false;
  std::ifstream in(file, std::ios::binary);
  std::array<unsigned char, 24> head{};
  if (!in.read(reinterpret_cast<char*>(head.data()), head.size())) return std::nullopt;
  static constexpr std::array<unsigned char, 8> kSignature{0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  if (!std::equal(kSignature.begin(), kSignature.end(), head.begin())) return std::nullopt;
  if (std::string_view(reinterpret_cast<const char*>(head.data()) + 12, 4) != "IHDR") return std::nullopt;
  auto big = [&](size_t at) {
    return uint32_t{head[at]} << 24 | uint32_t{head[at + 1]} << 16 | uint32_t{head[at + 2]} << 8 | uint32_t{head[at + 3]};
  };
  const uint32_t width = big(16), height = big(20);
  if (width == 0 || height == 0) return std::nullopt;
  if (uint64_t{width} * height > Image::kMaxPixels) {
    tooLarge = true;
    return std::nullopt;
  }
  return std::make_pair(width, height);
}

// Whether a PNG shows no transparent pixel: a colour type without alpha
// (grey, truecolour, palette) and no tRNS chunk before the image data.
bool pngWithoutTransparency(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::array<unsigned char, 33> head{};  // signature and the whole IHDR chunk
  if (!in.read(reinterpret_cast<char*>(head.data()), head.size())) return false;
  const unsigned colourType = head[25];
  if (colourType != 0 && colourType != 2 && colourType != 3) return false;
  for (int chunks = 0; chunks < 1024; ++chunks) {
    std::array<unsigned char, 8> chunk{};
    if (!in.read(reinterpret_cast<char*>(chunk.data()), chunk.size())) return false;
    const uint32_t length =
        uint32_t{chunk[0]} << 24 | uint32_t{chunk[1]} << 16 | uint32_t{chunk[2]} << 8 | uint32_t{chunk[3]};
    const std::string_view type(reinterpret_cast<const char*>(chunk.data()) + 4, 4);
    if (type == "tRNS") return false;
    if (type == "IDAT" || type == "IEND") return true;
    if (!in.seekg(std::streamoff{length} + 4, std::ios::cur)) return false;  // data and CRC
  }
  return false;
}

}  // namespace

std::shared_ptr<Image> Image::resourceFile(const std::string& name, const std::filesystem::path& file) {
  const auto key = std::make_pair(name, file.string());
  {
    std::lock_guard<std::mutex> lock(registryMutex());
    auto it = resourceImages().find(key);
    if (it != resourceImages().end()) return it->second;
  }
  const double scale = scaleOfFile(file);
  bool tooLarge = false;
  const auto pixels = pngPixelSize(file, tooLarge);
  Size size;
  if (pixels) size = {pixels->first / scale, pixels->second / scale};
  auto image = std::make_shared<Image>(name, size, scale, std::nullopt);
  image->opaqueFile_ = pixels && pngWithoutTransparency(file);
  bool first = false;
  {
    std::lock_guard<std::mutex> lock(registryMutex());
    // Another thread may have read it meanwhile: the first one stays.
    auto [it, inserted] = resourceImages().emplace(key, image);
    image = it->second;
    first = inserted;
  }
  if (first && !pixels) {
    qf::platform::Runtime::report(qf::platform::Runtime::Severity::Warning,
                                  "image \"" + name + "\": " + file.filename().string() +
                                      (tooLarge ? " claims more pixels than a picture may have; it has no size"
                                                : " is no readable PNG; it has no size"));
  }
  return image;
}

namespace {

uint8_t channel(double v) { return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0, 1.0) * 255)); }

}  // namespace

std::shared_ptr<Image> Image::named(const std::string& name) {
  if (name.empty()) return nullptr;
  {
    std::lock_guard<std::mutex> lock(registryMutex());
    auto it = namedImages().find(name);
    if (it != namedImages().end()) return it->second;
  }
  if (auto file = qf::platform::Bundle::main().imagePath(name)) return resourceFile(name, *file);
  return nullptr;
}

void Image::registerNamed(const std::string& name, std::shared_ptr<Image> image) {
  std::lock_guard<std::mutex> lock(registryMutex());
  if (image && image->name_.empty()) {
    auto copy = std::make_shared<Image>(*image);
    copy->name_ = name;
    image = copy;
  }
  namedImages()[name] = std::move(image);
}

void Image::clearRegistered() {
  std::lock_guard<std::mutex> lock(registryMutex());
  namedImages().clear();
}

std::shared_ptr<Image> Image::solid(Color color, Size size, double scale) {
  if (scale <= 0) scale = 1;
  int w = static_cast<int>(std::ceil(size.width * scale));
  int h = static_cast<int>(std::ceil(size.height * scale));
  Bitmap b(w, h);
  std::array<uint8_t, 4> px{channel(color.red), channel(color.green), channel(color.blue), channel(color.alpha)};
  for (int y = 0; y < b.height; ++y)
    for (int x = 0; x < b.width; ++x) b.setPixel(x, y, px);
  return std::make_shared<Image>("", size, scale, std::move(b));
}

std::shared_ptr<Image> Image::fromBitmap(Bitmap bitmap, double scale, std::string name) {
  if (!bitmap.valid() || !(scale > 0)) return nullptr;
  Size s{bitmap.width / scale, bitmap.height / scale};
  return std::make_shared<Image>(std::move(name), s, scale, std::move(bitmap));
}

Bitmap Image::bitmap() const {
  if (bitmap_) return *bitmap_;
  return Bitmap(pixelWidth(), pixelHeight());
}

bool Image::isOpaque() const {
  if (!bitmap_ || !bitmap_->valid()) return false;
  for (size_t i = 3; i < bitmap_->rgba.size(); i += 4) {
    if (bitmap_->rgba[i] != 255) return false;
  }
  return true;
}

std::shared_ptr<Image> Image::tinted(Color color) const {
  if (!bitmap_) {
    // Known only by its size, it shows nothing, and nothing tinted is still
    // nothing: no bitmap of that size is made for it.
    auto img = std::make_shared<Image>(name_, size_, scale_, std::nullopt);
    img->capInsets = capInsets;
    img->resizingMode = resizingMode;
    return img;
  }
  Bitmap src = bitmap();
  Bitmap out(src.width, src.height);
  for (int y = 0; y < src.height; ++y) {
    for (int x = 0; x < src.width; ++x) {
      auto p = src.pixel(x, y);
      out.setPixel(x, y, {channel(color.red), channel(color.green), channel(color.blue),
                          static_cast<uint8_t>(std::lround(p[3] * std::clamp(color.alpha, 0.0, 1.0)))});
    }
  }
  auto img = std::make_shared<Image>(name_, size_, scale_, std::move(out));
  img->capInsets = capInsets;
  img->resizingMode = resizingMode;
  return img;
}

std::shared_ptr<Image> Image::resizableImage(EdgeInsets insets, ResizingMode mode) const {
  auto img = std::make_shared<Image>(*this);
  img->capInsets = insets;
  img->resizingMode = mode;
  return img;
}

std::shared_ptr<Image> Image::cropped(int x, int y, int w, int h) const {
  Bitmap src = bitmap();
  int x0 = std::max(0, x), y0 = std::max(0, y);
  int x1 = std::min(src.width, x + w), y1 = std::min(src.height, y + h);
  if (x1 <= x0 || y1 <= y0) return nullptr;
  Bitmap out(x1 - x0, y1 - y0);
  for (int yy = y0; yy < y1; ++yy)
    for (int xx = x0; xx < x1; ++xx) out.setPixel(xx - x0, yy - y0, src.pixel(xx, yy));
  return fromBitmap(std::move(out), scale_, name_);
}

std::shared_ptr<Image> Image::withRenderingMode(RenderingMode mode) const {
  auto img = std::make_shared<Image>(*this);
  img->mode_ = mode;
  return img;
}

std::shared_ptr<Image> Image::withOrientation(Orientation orientation) const {
  auto img = std::make_shared<Image>(*this);
  if (isQuarterTurn(orientation) != isQuarterTurn(orientation_)) img->size_ = {size_.height, size_.width};
  img->orientation_ = orientation;
  return img;
}

}  // namespace qf::uikit
