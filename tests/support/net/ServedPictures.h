#pragma once

// For page tests that show pictures from an address: the app's own image
// loader in place of the fixture's, PNG replies for a loopback server, and
// what the dump shows once a picture arrived. Header only: a test program
// that includes it links `network` and `platform_media`.

#include <memory>
#include <string>
#include <vector>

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
