#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <string_view>

#include "platform/ui/AttributedString.h"
#include "platform/ui/Font.h"

namespace qf::uikit {

class Image;

// Simple HTML reduced to attributed text, as rich labels need it:
//   text with runs of white space collapsed to one blank; <br> a line feed;
//   <p>, <div>, <li> and <h1>..<h6> start a new line; <b>/<strong> bold;
//   <i>/<em> the custom attribute "italic" = "1"; <u> underline;
//   <font color size> and style="color: ...; font-size: Npx" colour and size
//   (#RGB, #RRGGBB, rgb(r,g,b) and a few colour names); <a href> the
//   custom attribute "link" = href. Entities are decoded. Scripts and styles
//   are dropped. Unknown tags keep their text. Malformed input never fails:
//   whatever the parser recovers is used; an empty document gives "".
//
// A document is cut at kMaxDocumentBytes, and one with an element of more
// than kMaxAttributesPerElement attributes is not parsed at all (the parser
// checks each attribute against all earlier ones of its element), so a
// hostile description costs bounded time. Font sizes are kept within
// kMinFontSize..kMaxFontSize.
class HtmlText {
 public:
  static constexpr size_t kMaxDocumentBytes = 256 * 1024;
  static constexpr size_t kMaxAttributesPerElement = 64;
  static constexpr double kMinFontSize = 1;
  static constexpr double kMaxFontSize = 200;
  // Pictures one document may ask for; the rest of its <img> are not fetched.
  static constexpr size_t kMaxImageRequests = 20;

  static AttributedString toAttributedString(std::string_view html, const Font& baseFont = Font::system(17),
                                             Color baseColor = Color::black());
  // The addresses of the document's <img> elements in document order (an
  // element without a src is skipped).
  static std::vector<std::string> imageSources(std::string_view html);
  // Asks the shared ImageLoader for the document's images, as the platform's
  // HTML import fetches them: each address once, at most kMaxImageRequests
  // of them; `loaded` gets each that arrives.
  static void requestImages(std::string_view html,
                            std::function<void(const std::string& url, std::shared_ptr<Image>)> loaded = nullptr);
};

}  // namespace qf::uikit
