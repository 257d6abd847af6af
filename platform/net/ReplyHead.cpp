#include "platform/net/ReplyHead.h"

#include <algorithm>
#include <cctype>

namespace qf::platform {

bool isStatusLine(std::string_view line) { return line.size() >= 5 && sameHeaderName(line.substr(0, 5), "HTTP/"); }

bool isHeadEnd(std::string_view line) { return line == "\r\n" || line == "\n"; }

std::optional<HeaderField> headerField(std::string_view line) {
  while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.remove_suffix(1);
  const auto colon = line.find(':');
  if (colon == std::string_view::npos) return std::nullopt;
  std::string_view value = line.substr(colon + 1);
  while (!value.empty() && (value.front() == ' ' || value.front() == '\t')) value.remove_prefix(1);
  return HeaderField{line.substr(0, colon), value};
}

bool sameHeaderName(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

std::optional<std::string> lastHeader(const HeaderFields& fields, std::string_view name) {
  std::optional<std::string> found;
  for (const auto& [key, value] : fields) {
    if (sameHeaderName(key, name)) found = value;
  }
  return found;
}

bool isRedirectStatus(long status) {
  return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

bool holdsControlByte(std::string_view text) {
  return std::any_of(text.begin(), text.end(), [](char c) {
    const auto byte = static_cast<unsigned char>(c);
    return (byte < 0x20 && byte != '\t') || byte == 0x7F;
  });
}

bool ReplyHead::take(std::string_view line, long status) {
  switch (state_) {
    case State::kStatusLine:
      // libcurl fails a reply whose head starts otherwise before handing it on.
      if (!isStatusLine(line)) return false;
      reading_.clear();
      state_ = State::kFields;
      return false;
    case State::kFields:
      if (line.starts_with('\r') && !isHeadEnd(line)) {
        reading_.clear();
        state_ = State::kRefused;
        return false;
      }
      if (isHeadEnd(line)) {
        // As libcurl reads it: another head follows a 1xx, but a 101 nobody
        // asked for is followed by bytes of another protocol.
        const bool interim = status >= 100 && status < 200 && status != 101;
        if (interim) {
          state_ = State::kStatusLine;
          return false;
        }
        if (status >= 200) fields_ = std::move(reading_);
        state_ = State::kTrailer;
        return true;
      }
      if (auto field = headerField(line)) reading_.emplace_back(std::string(field->name), std::string(field->value));
      return false;
    case State::kTrailer:
    case State::kRefused:
      return false;
  }
  return false;
}

}  // namespace qf::platform
