/*
 * Makes system fonts of a fixed weight. Each sized function passes its weight both as an enum
 * value and as text, and a shared helper chooses by system version between the toolkit's weighted
 * system font and a lookup by the face name built here.
 */
#include "ui/categories/UIFontWeight.h"

#include <algorithm>
#include <cstdlib>

#include "platform/runtime/Device.h"

namespace qf::uikit {

namespace {

// The system font's family name on the phones the app supports.
constexpr const char* kSystemFamily = ".SF UI Text";

uikit::Font weighted(double size, uikit::FontWeight weight, const std::string& weightName) {
  // Parsing stops at a second dot, so "8.4.1" reads as 8.4 and takes the branch below, while
  // "10.3" goes by face name, as does a text without a leading number, which reads as 0.
  const double version = std::atof(platform::Device::current().systemVersion.c_str());
  if (version >= 8.2 && version < 9) return uikit::Font::system(size, weight);
  uikit::Font font = uikit::Font::named(getSystemFontNameOfWeight(weightName), size);
  font.weight = weight;
  return font;
}

}  // namespace

std::string getSystemFontNameOfWeight(const std::string& weightName) {
  std::string family = kSystemFamily;
  // Without a "-" in the family, find gives npos and substr keeps it whole: "Thin" gives ".SF UI
  // Text-Thin", then ".SFUIText-Thin" once the blanks are gone.
  std::string name = family.substr(0, family.find('-')) + "-" + weightName;
  name.erase(std::remove(name.begin(), name.end(), ' '), name.end());
  return name;
}

uikit::Font thinSystemFontOfSize(double size) { return weighted(size, uikit::FontWeight::Thin, "Thin"); }
uikit::Font lightSystemFontOfSize(double size) { return weighted(size, uikit::FontWeight::Light, "Light"); }
uikit::Font mediumSystemFontOfSize(double size) { return weighted(size, uikit::FontWeight::Medium, "Medium"); }
uikit::Font semiBoldSystemFontOfSize(double size) { return weighted(size, uikit::FontWeight::Semibold, "SemiBold"); }
uikit::Font heavySystemFontOfSize(double size) { return weighted(size, uikit::FontWeight::Heavy, "Heavy"); }
uikit::Font blackSystemFontOfSize(double size) { return weighted(size, uikit::FontWeight::Black, "Black"); }

}  // namespace qf::uikit
