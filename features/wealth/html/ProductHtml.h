#pragma once

#include <string>
#include <string_view>

namespace qf::wealth {

// The product description as the server sends it (an HTML fragment whose
// angle brackets may arrive escaped) turned into the page the description
// views load. Pure text work: no script, no bridge, nothing fetched.
class ProductHtml {
 public:
  // Every "&lt;" as "<", every "&gt;" as ">", every "\r\n" removed.
  static std::string unescape(std::string_view desc);
  // The HTML5 page around an already unescaped body.
  static std::string page(std::string_view body);
  // page(unescape(desc)).
  static std::string pageForDescription(std::string_view desc) { return page(unescape(desc)); }
};

}  // namespace qf::wealth
