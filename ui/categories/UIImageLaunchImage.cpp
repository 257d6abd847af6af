/*
 * Finds a launch image by comparing the screen size and orientation with the entries in the main
 * bundle's info; the first full match wins, and entries of the wrong shape are passed over.
 */
#include "ui/categories/UIImageLaunchImage.h"

#include <cstdio>
#include <string>

#include "platform/runtime/Bundle.h"
#include "platform/ui/Screen.h"

namespace qf::uikit {

std::shared_ptr<uikit::Image> imageLaunchImageForOrientation(bool landscape) {
  double width = uikit::Screen::width(), height = uikit::Screen::height();
  if (landscape) std::swap(width, height);
  const std::string orientation = landscape ? "Landscape" : "Portrait";
  const auto entries = platform::Bundle::main().infoValue("UILaunchImages");
  if (!entries.is_array()) return nullptr;
  for (const auto& entry : entries) {
    if (!entry.is_object()) continue;
    auto text = [&](const char* key) {
      auto it = entry.find(key);
      return it != entry.end() && it->is_string() ? it->get<std::string>() : std::string();
    };
    double w = 0, h = 0;
    // A missing or non-string size arrives here as an empty text and fails the scan. "{320, 568}"
    // yields 2 values, which must then equal the screen's width and height exactly.
    if (std::sscanf(text("UILaunchImageSize").c_str(), "{%lf, %lf}", &w, &h) != 2) continue;
    if (w == width && h == height && text("UILaunchImageOrientation") == orientation)
      return uikit::Image::named(text("UILaunchImageName"));
  }
  return nullptr;
}

}  // namespace qf::uikit
