#include "platform/runtime/BoundedJson.h"

#include <iterator>
#include <set>
#include <utility>
#include <vector>

#include "platform/runtime/PrintableText.h"

namespace qf::platform {

namespace {

std::string lineAndColumn(std::string_view text, std::size_t byte) {
  std::size_t line = 1;
  std::size_t column = 1;
  for (std::size_t i = 0; i + 1 < byte && i < text.size(); ++i) {
    if (text[i] == '\n') {
      ++line;
      column = 1;
    } else {
      ++column;
    }
  }
  return "line " + std::to_string(line) + ", column " + std::to_string(column);
}

// Follows a JSON text's strings, a character at a time.
class Strings {
 public:
  // Whether `c` is inside a string, past its opening quote (which is not).
  bool within(char c) {
    if (!open_) {
      open_ = c == '"';
      return false;
    }
    if (escaped_) {
      escaped_ = false;
    } else if (c == '\\') {
      escaped_ = true;
    } else if (c == '"') {
      open_ = false;
    }
    return true;
  }

 private:
  bool open_ = false;
  bool escaped_ = false;
};

}  // namespace

bool BoundedJson::nestedTooDeeply(std::string_view text, int maxDepth) {
  int depth = 0;
  Strings strings;
  for (char c : text) {
    if (strings.within(c)) continue;
    if (c == '[' || c == '{') {
      if (++depth > maxDepth) return true;
    } else if (c == ']' || c == '}') {
      --depth;
    }
  }
  return false;
}

namespace {

// What building a value costs beyond its bytes: its slot, and for a text,
// key, array or object an allocation of its own, with what the allocator
// keeps beside it.
constexpr std::size_t kSlotCost = sizeof(nlohmann::json);
constexpr std::size_t kAllocationCost = 48;
// How many bytes a scan or a parse goes between two looks at its deadline:
// a few thousand values at the most.
constexpr std::size_t kBytesPerLook = 4096;

bool late(const BoundedJson::Deadline& deadline, const BoundedJson::Clock& clock) {
  return deadline && (clock ? clock() : std::chrono::steady_clock::now()) >= *deadline;
}

}  // namespace

// A scan of the text's tokens: each container, each string and each other
// scalar is one value; every byte but blanks and those of the top-level
// object's member texts counts toward the bytes. It stops at the first
// value, byte or cost past its bound, having built nothing.
BoundedJson::Excess BoundedJson::exceeds(std::string_view text, const ScanBounds& bounds) {
  std::size_t values = 0;
  std::size_t bytes = 0;
  std::size_t topTextBytes = 0;
  std::size_t cost = 0;
  bool inScalar = false;
  int depth = 0;
  // Past a member's colon at the top level, until its comma.
  bool memberValue = false;
  bool topText = false;
  Strings strings;
  for (std::size_t at = 0; at < text.size(); ++at) {
    if (at % kBytesPerLook == 0 && late(bounds.deadline, bounds.clock)) return Excess::kLate;
    const char c = text[at];
    if (strings.within(c)) {
      if (topText) {
        if (++topTextBytes > bounds.topTextBytes) return Excess::kTopText;
        continue;
      }
      if (++bytes > bounds.bytesBesideTopTexts) return Excess::kBytes;
      if (++cost > bounds.cost) return Excess::kCost;
      continue;
    }
    topText = false;
    const bool blank = c == ' ' || c == '\t' || c == '\n' || c == '\r';
    if (!blank) {
      if (c == '"' && depth == 1 && memberValue) {
        // The string just opened is a top-level member's text.
        topText = true;
        topTextBytes = 0;
      } else if (++bytes > bounds.bytesBesideTopTexts) {
        return Excess::kBytes;
      }
      if (c == '[' || c == '{') ++depth;
      if (c == ']' || c == '}') --depth;
      if (depth == 1 && (c == ':' || c == ',')) memberValue = c == ':';
    }
    const bool structural = blank || c == '[' || c == '{' || c == ']' || c == '}' || c == ',' || c == ':' || c == '"';
    if (structural) {
      inScalar = false;
      if (c != '[' && c != '{' && c != '"') continue;
    } else if (inScalar) {
      continue;
    } else {
      inScalar = true;
    }
    if (++values > bounds.values) return Excess::kValues;
    cost += structural ? kSlotCost + kAllocationCost : kSlotCost;
    if (cost > bounds.cost) return Excess::kCost;
  }
  return Excess::kNone;
}

bool BoundedJson::valueNestedTooDeeply(const nlohmann::json& value, int maxDepth) {
  if (!value.is_structured()) return false;
  // Each entry is a container and its depth; leaves never enter.
  std::vector<std::pair<const nlohmann::json*, int>> pending{{&value, 1}};
  while (!pending.empty()) {
    auto [container, depth] = pending.back();
    pending.pop_back();
    if (depth > maxDepth) return true;
    for (const auto& child : *container) {
      if (child.is_structured()) pending.emplace_back(&child, depth + 1);
    }
  }
  return false;
}

namespace {

// Builds the value in the parser's one pass and refuses it there: a container
// past the depth limit stops the parse before anything deeper is built, and
// keys are only collected when duplicates must be found.
class GuardedDomBuilder {
 public:
  using json = nlohmann::json;

  GuardedDomBuilder(json& root, int maxDepth, bool refuseDuplicateKeys)
      : dom_(root, true), maxDepth_(maxDepth), refuseDuplicateKeys_(refuseDuplicateKeys) {}

  bool tooDeep() const { return tooDeep_; }
  const std::optional<std::string>& duplicate() const { return duplicate_; }
  const std::string& lastKey() const { return lastKey_; }

  bool null() { return dom_.null(); }
  bool boolean(bool value) { return dom_.boolean(value); }
  bool number_integer(json::number_integer_t value) { return dom_.number_integer(value); }
  bool number_unsigned(json::number_unsigned_t value) { return dom_.number_unsigned(value); }
  bool number_float(json::number_float_t value, const std::string& text) { return dom_.number_float(value, text); }
  bool string(std::string& value) { return dom_.string(value); }
  bool binary(json::binary_t& value) { return dom_.binary(value); }

  bool start_object(std::size_t elements) {
    if (!enter()) return false;
    if (refuseDuplicateKeys_) openObjects_.emplace_back();
    return dom_.start_object(elements);
  }
  bool key(std::string& name) {
    if (refuseDuplicateKeys_ && !openObjects_.empty() && !openObjects_.back().insert(name).second && !duplicate_) {
      duplicate_ = name;
    }
    const bool kept = dom_.key(name);
    // `name` is the lexer's own buffer, which it clears before its next
    // token: trading buffers keeps the key without copying it once more.
    lastKey_.swap(name);
    return kept;
  }
  bool end_object() {
    --depth_;
    if (refuseDuplicateKeys_ && !openObjects_.empty()) openObjects_.pop_back();
    return dom_.end_object();
  }
  bool start_array(std::size_t elements) { return enter() && dom_.start_array(elements); }
  bool end_array() {
    --depth_;
    return dom_.end_array();
  }
  template <class Exception>
  bool parse_error(std::size_t position, const std::string& token, const Exception& ex) {
    return dom_.parse_error(position, token, ex);
  }

 private:
  bool enter() {
    if (++depth_ <= maxDepth_) return true;
    tooDeep_ = true;
    return false;
  }

  nlohmann::detail::json_sax_dom_parser<json> dom_;
  int maxDepth_;
  bool refuseDuplicateKeys_;
  int depth_ = 0;
  bool tooDeep_ = false;
  std::vector<std::set<std::string>> openObjects_;
  std::optional<std::string> duplicate_;
  std::string lastKey_;  // names the value a number overflow was found in
};

// What a parse past its deadline throws: the parser's own error would
// copy the token it was reading, which may be most of the text.
struct PastDeadline {};

// The text as the parser reads it, a character at a time: once the
// deadline has passed, reading it throws PastDeadline.
class TimedText {
 public:
  using iterator_category = std::input_iterator_tag;
  using value_type = char;
  using difference_type = std::ptrdiff_t;
  using pointer = const char*;
  using reference = const char&;

  struct Watch {
    BoundedJson::Deadline deadline;
    BoundedJson::Clock clock;
    const char* nextLook = nullptr;
  };

  TimedText(const char* at, Watch* watch) : at_(at), watch_(watch) {}
  reference operator*() const { return *at_; }
  TimedText& operator++() {
    ++at_;
    return *this;
  }
  TimedText operator++(int) {
    TimedText before = *this;
    ++at_;
    return before;
  }
  bool operator==(const TimedText& other) const {
    look();
    return at_ == other.at_;
  }
  bool operator!=(const TimedText& other) const { return !(*this == other); }

 private:
  void look() const {
    if (at_ < watch_->nextLook) return;
    watch_->nextLook = at_ + kBytesPerLook;
    if (late(watch_->deadline, watch_->clock)) throw PastDeadline{};
  }

  const char* at_;
  Watch* watch_;
};

}  // namespace

std::optional<nlohmann::json> BoundedJson::parse(std::string_view text, const Options& options, std::string* error) {
  auto fail = [&](std::string why) -> std::optional<nlohmann::json> {
    if (error) *error = std::move(why);
    return std::nullopt;
  };
  if (error) error->clear();
  if (text.size() > options.maxBytes) {
    return fail("is larger than the limit of " + std::to_string(options.maxBytes) + " bytes");
  }
  if (options.maxValues != SIZE_MAX) {
    ScanBounds bounds;
    bounds.values = options.maxValues;
    bounds.deadline = options.deadline;
    bounds.clock = options.clock;
    const auto excess = exceeds(text, bounds);
    if (excess == Excess::kValues) return fail("holds more than " + std::to_string(options.maxValues) + " values");
    if (excess == Excess::kLate) return fail(kLate);
  }
  nlohmann::json value;
  GuardedDomBuilder builder(value, kMaxDepth, options.refuseDuplicateKeys);
  TimedText::Watch watch{options.deadline, options.clock, text.data()};
  try {
    bool complete = true;
    if (options.deadline) {
      complete = nlohmann::json::sax_parse(TimedText(text.data(), &watch),
                                           TimedText(text.data() + text.size(), &watch), &builder);
    } else {
      complete = nlohmann::json::sax_parse(text, &builder);
    }
    if (builder.tooDeep()) return fail("is nested deeper than " + std::to_string(kMaxDepth) + " levels");
    if (!complete) return fail("is not valid JSON");
    if (builder.duplicate()) return fail("names the key \"" + printableText(*builder.duplicate()) + "\" twice");
    // The last look may have been a few thousand bytes before the end, and
    // what is built after it is handed on later still.
    if (late(options.deadline, options.clock)) return fail(kLate);
    return value;
  } catch (const PastDeadline&) {
    return fail(kLate);
  } catch (const nlohmann::json::parse_error& e) {
    // The parser's own message quotes the text around the fault, which may
    // be a secret; the position is enough to find it.
    return fail("is not valid JSON (" + lineAndColumn(text, e.byte) + ")");
  } catch (const nlohmann::json::out_of_range&) {
    if (builder.lastKey().empty()) return fail("holds a number too large to read");
    return fail("holds a number too large to read in \"" + printableText(builder.lastKey()) + "\"");
  } catch (const std::exception&) {
    return fail("is not valid JSON");
  }
}

}  // namespace qf::platform
