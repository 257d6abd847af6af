#pragma once

#include <optional>
#include <string_view>

namespace qf::platform {

// A reply's head as libcurl hands it over, one line at a time: the
// transport and the blocking GET both read their redirects' Location
// themselves, and read it alike.

// A status line starts a new reply's head (a redirect's or an interim
// one's): what came before it belongs to an earlier reply.
bool isStatusLine(std::string_view line);

// The blank line that ends a head. A reply is whole only once its head has
// ended: libcurl takes a connection that closed inside the head as the end
// of the reply, and HTTP/1.1 does not.
bool isHeadEnd(std::string_view line);

struct HeaderField {
  std::string_view name;
  std::string_view value;  // without the blanks before it and the line end
};
// None for a line without a colon (the blank line that ends a head).
std::optional<HeaderField> headerField(std::string_view line);

// Header names compare without regard to ASCII case.
bool sameHeaderName(std::string_view a, std::string_view b);

bool isRedirectStatus(long status);

}  // namespace qf::platform
