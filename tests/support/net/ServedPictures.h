#pragma once

// For page tests that show pictures from an address: the app's own image
// loader in place of the fixture's, PNG replies for a loopback server, and
// what the dump shows once a picture arrived. Header only: a test program
// that includes it links `network` and `platform_media`.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <zlib.h>

#include "network/ZQRImageLoader.h"
#include "platform/media/ImageCodec.h"
#include "platform/ui/DumpText.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageLoader.h"
#include "tests/support/net/LoopbackServer.h"

namespace qf::testing {

// PNG bytes of one colour, as the codec writes them.
inline std::string pngPicture(int width, int height, uikit::Color colour = uikit::Color::rgb(40, 120, 200)) {
  auto image = uikit::Image::solid(colour, {static_cast<double>(width), static_cast<double>(height)});
  auto bytes = platform::media::ImageCodec::shared().encodePNG(*image);
  return std::string(bytes.begin(), bytes.end());
}

// A 76-byte PNG whose header claims `width` x `height` pixels over one tiny
// data chunk, every checksum right: a hostile file, past the decoder's bound
// when the claim is large.
inline std::string lyingPng(uint32_t width, uint32_t height) {
  auto crc = [](const std::string& s) {
    return static_cast<uint32_t>(::crc32(0L, reinterpret_cast<const Bytef*>(s.data()), static_cast<uInt>(s.size())));
  };
  std::string bytes("\x89PNG\r\n\x1a\n", 8);
  auto big = [](std::string& out, uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) out += static_cast<char>((v >> shift) & 0xFF);
  };
  auto chunk = [&](const std::string& type, const std::string& data) {
    big(bytes, static_cast<uint32_t>(data.size()));
    bytes += type + data;
    big(bytes, crc(type + data));
  };
  std::string header;
  big(header, width);
  big(header, height);
  header += std::string("\x08\x06\x00\x00\x00", 5);
  chunk("IHDR", header);
  chunk("IDAT", std::string("\x78\x9c\x63\x60\x60\x60\x60\x00\x00\x00\x05\x00\x01\x0d\x0a\x2d\xb4\x00\x00", 19));
  chunk("IEND", "");
  return bytes;
}

inline Reply pictureReply(int width, int height) { return Reply::text(pngPicture(width, height), "image/png"); }

// What the dump says of an image view that asked for `url` and shows the
// picture of that many pixels.
inline std::string shownPicture(int width, int height, const std::string& url) {
  return "image=" + std::to_string(width) + "x" + std::to_string(height) + "px url=" + uikit::dumpQuote(url);
}

// Whether a dump shows every one of these pictures.
inline bool showsAll(const std::string& dump, const std::vector<std::string>& shown) {
  for (const auto& picture : shown)
    if (dump.find(picture) == std::string::npos) return false;
  return true;
}

// The app's image loader installed while this lives; the placeholder loader
// after it.
class RealImageLoader {
 public:
  RealImageLoader() { uikit::ImageLoader::setShared(loader); }
  ~RealImageLoader() { uikit::ImageLoader::setShared(nullptr); }
  RealImageLoader(const RealImageLoader&) = delete;
  RealImageLoader& operator=(const RealImageLoader&) = delete;

  std::shared_ptr<network::ZQRImageLoader> loader = std::make_shared<network::ZQRImageLoader>();
};

}  // namespace qf::testing
