#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/Color.h"
#include "platform/ui/Font.h"
#include "platform/ui/Geometry.h"

namespace qf::uikit {

// The attributes a span of text carries; unset ones fall back to the
// label's own font and colour.
struct TextAttributes {
  std::optional<Color> color;
  std::optional<Font> font;
  std::optional<Color> backgroundColor;
  bool underline = false;
  // Anything else a page attaches (links, kerning, paragraph data).
  std::map<std::string, std::string> custom;
  // The custom key of a span a person taps as a link (its value names the
  // link): such a span's text is one of the texts the view shows.
  static constexpr const char* kLink = "link";

  // Fields set in `over` win.
  TextAttributes merged(const TextAttributes& over) const;
  friend bool operator==(const TextAttributes&, const TextAttributes&) = default;
};

// Text with attributes over ranges counted in UTF-16 units. Later spans win
// where they overlap earlier ones.
class AttributedString {
 public:
  struct Run {
    TextRange range;
    TextAttributes attributes;
  };

  AttributedString() = default;
  explicit AttributedString(std::string text, TextAttributes attributes = {});

  const std::string& string() const { return text_; }
  size_t length() const { return length_; }
  bool empty() const { return text_.empty(); }

  void append(const AttributedString& other);
  void append(const std::string& text, const TextAttributes& attributes = {});
  // Ranges are clamped to the text; an empty or outside range changes nothing.
  void addAttributes(TextRange range, const TextAttributes& attributes);
  void addColor(TextRange range, Color color);
  void addFont(TextRange range, Font font);
  void addCustom(TextRange range, const std::string& key, const std::string& value);

  TextAttributes attributesAt(size_t index) const;
  // The ranges marked as links (TextAttributes::kLink), each the longest
  // stretch of one link, in text order.
  std::vector<TextRange> linkRanges() const;
  // Maximal runs of equal attributes, covering the whole text in order.
  std::vector<Run> runs() const;
  // The run of `runs` (as runs() gives them) that holds `index`, found by
  // bisection; null past the end. Code that reads attributes position by
  // position over a long text uses this rather than attributesAt(), which
  // looks at every span.
  static const Run* runAt(const std::vector<Run>& runs, size_t index);
  // Spans looked at by attributesAt() and runs() on this thread so far, so
  // tests can hold a layout to a number of steps.
  static uint64_t spansVisited();
  const std::vector<Run>& spans() const { return spans_; }

  friend bool operator==(const AttributedString& a, const AttributedString& b) {
    return a.text_ == b.text_ && a.runs_equal(b);
  }

 private:
  bool runs_equal(const AttributedString& b) const;
  std::string text_;
  size_t length_ = 0;
  std::vector<Run> spans_;
};

}  // namespace qf::uikit
