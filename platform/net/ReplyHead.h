#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace qf::platform {

using HeaderFields = std::vector<std::pair<std::string, std::string>>;

// A status line starts a head (as libcurl sees one: "HTTP/" in any case).
bool isStatusLine(std::string_view line);

// The blank line that ends a head.
bool isHeadEnd(std::string_view line);

struct HeaderField {
  std::string_view name;
  std::string_view value;  // without the blanks before it and the line end
};
// None for a line without a colon (the blank line that ends a head).
std::optional<HeaderField> headerField(std::string_view line);

// Header names compare without regard to ASCII case.
bool sameHeaderName(std::string_view a, std::string_view b);

// The value of the last field of that name.
std::optional<std::string> lastHeader(const HeaderFields& fields, std::string_view name);

bool isRedirectStatus(long status);

// A byte no header line may carry: below 0x20 but a tab, or DEL. A CR or LF
// would end the line and start another of the sender's choosing, a NUL
// ends it where libcurl reads it, and the others are what a peer never
// meant to receive.
bool holdsControlByte(std::string_view text);

// The head of the reply a transfer ends with, read from the lines libcurl
// hands its header callback: the transport and the blocking GET both read
// their redirects, cookies and types from it, and read them alike. Only the
// final head that reached its blank line has fields: an interim head's
// (100, 102, 103) are that interim reply's alone, a head cut short gives
// none, nor does a final status under 200 (a 101 nobody asked for), which
// ends no reply. The lines after the final head's blank line are a chunked
// body's trailer, which the server sends after the body and which is no
// part of any head. A line that begins with a bare CR refuses the reply,
// whichever head it is in: libcurl takes it for a blank line and reads what
// follows as another head, so an interim head's fields would pass for the
// final head's.
class ReplyHead {
 public:
  // One line as handed over, with libcurl's reading of the status of the
  // head it belongs to (CURLINFO_RESPONSE_CODE at that moment): libcurl
  // decides what a status line says, and so whether its head is interim.
  // True for the blank line that ends the final head: from then on, and
  // only then, fields() holds what a reader may act on.
  bool take(std::string_view line, long status);

  // The final head reached its blank line. A reply is whole only then:
  // libcurl takes a connection that closed inside the head as the end of
  // the reply, and HTTP/1.1 does not.
  bool ended() const { return state_ == State::kTrailer; }

  // A line that no head may hold came in: the reply is refused, its
  // transfer is to stop, and no field of any head is given.
  bool refused() const { return state_ == State::kRefused; }

  // The final head's fields in order, names as sent, once it ended; empty
  // before then and for a final status under 200.
  const HeaderFields& fields() const { return fields_; }
  HeaderFields takeFields() { return std::move(fields_); }

 private:
  enum class State { kStatusLine, kFields, kTrailer, kRefused };
  State state_ = State::kStatusLine;
  // The fields of the head being read, which may yet prove interim or cut.
  HeaderFields reading_;
  HeaderFields fields_;
};

}  // namespace qf::platform
