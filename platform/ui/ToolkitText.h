#pragma once

#include <string>
#include <string_view>

namespace qf::uikit {

// The toolkit's own texts a person reads (the default back button, the photo
// picker's title and cancel button), in the language the app is made for: a
// phone shows them so, whatever the app's own string tables hold.
class ToolkitText {
 public:
  // The text for its English form in the app's language (the main bundle's
  // development region); the English form where the toolkit has none.
  static std::string localized(std::string_view english);
  // The same for a language named as a bundle names it ("zh-Hans", "en").
  static std::string localized(std::string_view english, std::string_view language);
};

}  // namespace qf::uikit
