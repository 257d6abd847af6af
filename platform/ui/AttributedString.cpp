/*
 * Stores text with a list of attribute spans and works out the effective attributes when asked.
 * Adding attributes only appends a span; overlaps are settled on reading, by merging spans in the
 * order they were added. runs() flattens the spans into ordered stretches, and link search and
 * equality are built on it. Positions and lengths are in UTF-16 units, not bytes of the stored
 * string.
 */
#include "platform/ui/AttributedString.h"

#include <algorithm>
#include <set>
#include <utility>

#include "platform/ui/Utf16.h"

namespace qf::uikit {
namespace {
// Counted per thread, and never set back to zero here, so a caller measures work as the difference
// between two readings.
thread_local uint64_t visitedSpans = 0;
}  // namespace

TextAttributes TextAttributes::merged(const TextAttributes& over) const {
  TextAttributes r = *this;
  if (over.color) r.color = over.color;
  if (over.font) r.font = over.font;
  if (over.backgroundColor) r.backgroundColor = over.backgroundColor;
  // A later span can switch underlining on but not off, since false cannot be told from unset.
  // Custom entries are merged key by key.
  if (over.underline) r.underline = true;
  for (const auto& [k, v] : over.custom) r.custom[k] = v;
  return r;
}

AttributedString::AttributedString(std::string text, TextAttributes attributes)
    : text_(std::move(text)), length_(utf16::length(text_)) {
  // Plain text gets no span at all; runs() still reports it as one run with default attributes.
  if (length_ > 0 && attributes != TextAttributes{}) spans_.push_back({{0, length_}, std::move(attributes)});
}

void AttributedString::append(const AttributedString& other) {
  size_t base = length_;
  text_ += other.text_;
  length_ += other.length_;
  for (const auto& s : other.spans_) spans_.push_back({{s.range.location + base, s.range.length}, s.attributes});
}

void AttributedString::append(const std::string& text, const TextAttributes& attributes) {
  append(AttributedString(text, attributes));
}

void AttributedString::addAttributes(TextRange range, const TextAttributes& attributes) {
  if (range.location >= length_ || range.length == 0) return;
  // Subtracting from the length avoids adding location and length, which could overflow. In a text
  // of length 10, {7, 100} becomes {7, 3}.
  range.length = std::min(range.length, length_ - range.location);
  spans_.push_back({range, attributes});
}

void AttributedString::addColor(TextRange range, Color color) {
  TextAttributes a;
  a.color = color;
  addAttributes(range, a);
}

void AttributedString::addFont(TextRange range, Font font) {
  TextAttributes a;
  a.font = std::move(font);
  addAttributes(range, a);
}

void AttributedString::addCustom(TextRange range, const std::string& key, const std::string& value) {
  TextAttributes a;
  a.custom[key] = value;
  addAttributes(range, a);
}

TextAttributes AttributedString::attributesAt(size_t index) const {
  TextAttributes r;
  visitedSpans += spans_.size();
  for (const auto& s : spans_) {
    if (index >= s.range.location && index < s.range.end()) r = r.merged(s.attributes);
  }
  return r;
}

std::vector<TextRange> AttributedString::linkRanges() const {
  std::vector<TextRange> out;
  std::string previous;
  for (const auto& run : runs()) {
    auto it = run.attributes.custom.find(TextAttributes::kLink);
    std::string link = it == run.attributes.custom.end() ? "" : it->second;
    // Another attribute can split one link into several runs. A link over 0 to 10 with a colour
    // over 3 to 5 gives three runs, joined here into {0, 10}. A link with an empty value is listed
    // but never joined to its neighbour.
    bool continues = !link.empty() && link == previous && !out.empty() && out.back().end() == run.range.location;
    if (continues) {
      out.back().length += run.range.length;
    } else if (it != run.attributes.custom.end()) {
      out.push_back(run.range);
    }
    previous = it == run.attributes.custom.end() ? "" : link;
  }
  return out;
}

std::vector<AttributedString::Run> AttributedString::runs() const {
  // One sweep over the points where spans start and end: between two such
  // points the same spans apply, merged in the order they were added.
  std::vector<std::pair<size_t, size_t>> edges;  // (position, span index * 2 + 1 for an end)
  edges.reserve(spans_.size() * 2);
  visitedSpans += spans_.size();
  for (size_t k = 0; k < spans_.size(); ++k) {
    // Even marks are starts and odd marks are ends, so span 2 gives 4 and 5, and halving the mark
    // gives the index back. The order of marks at one position does not matter, because nothing is
    // emitted between them.
    edges.emplace_back(spans_[k].range.location, k * 2);
    edges.emplace_back(spans_[k].range.end(), k * 2 + 1);
  }
  std::sort(edges.begin(), edges.end());
  // The set iterates by ascending index, which is the order of adding, so later spans win in the
  // merge.
  std::set<size_t> active;
  std::vector<Run> out;
  auto emit = [&](size_t from, size_t to) {
    if (from >= to) return;
    TextAttributes a;
    visitedSpans += active.size();
    for (size_t k : active) a = a.merged(spans_[k].attributes);
    // Extending the last run keeps runs maximal. With red over 0 to 6 and then blue over 4 to 10,
    // the pieces 4 to 6 and 6 to 10 are both blue and become one run.
    if (!out.empty() && out.back().attributes == a) {
      out.back().range.length += to - from;
    } else {
      out.push_back({{from, to - from}, std::move(a)});
    }
  };
  size_t at = 0;
  for (const auto& [position, mark] : edges) {
    const size_t clamped = std::min(position, length_);
    emit(at, clamped);
    at = std::max(at, clamped);
    if (mark % 2 == 0) {
      active.insert(mark / 2);
    } else {
      active.erase(mark / 2);
    }
  }
  // Covers the text after the last edge, or the whole text when there are no spans. Empty text
  // yields no runs.
  emit(at, length_);
  return out;
}

const AttributedString::Run* AttributedString::runAt(const std::vector<Run>& runs, size_t index) {
  // Finds the first run that starts after the index, so the one before it is the only candidate.
  // This needs runs sorted by location.
  auto after = std::upper_bound(runs.begin(), runs.end(), index,
                                [](size_t i, const Run& run) { return i < run.range.location; });
  if (after == runs.begin()) return nullptr;
  const Run& run = *(after - 1);
  return index < run.range.end() ? &run : nullptr;
}

uint64_t AttributedString::spansVisited() { return visitedSpans; }

bool AttributedString::runs_equal(const AttributedString& b) const {
  // Comparing runs rather than spans makes two strings equal when they look the same, even if
  // their spans were added differently.
  auto ra = runs(), rb = b.runs();
  if (ra.size() != rb.size()) return false;
  for (size_t i = 0; i < ra.size(); ++i) {
    if (ra[i].range != rb[i].range || !(ra[i].attributes == rb[i].attributes)) return false;
  }
  return true;
}

}  // namespace qf::uikit
