/*
 * Turns ranges of an attributed text into links that can be pressed. matchAttributedString records
 * the links and hands a marked copy to the base label, then buildFrames lays the text out and
 * gives each link its rectangles. Drawing, hit testing and pointOfText all work from that result,
 * so a change of width, height limit or font shows only after matching again. A press stores the
 * chosen range, which the release reports to the delegate.
 */
#include "ui/ZQRSImplifyTextLink.h"

#include <algorithm>
#include <regex>

#include "platform/runtime/RunLoop.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Touch.h"
#include "platform/ui/Utf16.h"

namespace qf::ui {

std::shared_ptr<ZQRSImplifyTextLink> ZQRSImplifyTextLink::initWithFrame(uikit::Rect frame) {
  auto label = std::make_shared<ZQRSImplifyTextLink>(frame);
  label->initDate();
  return label;
}

// The layout area defaults to the screen size, not the frame; buildFrames turns to the frame only
// for a value below 0.01.
void ZQRSImplifyTextLink::initDate() {
  limitHeight = uikit::Screen::height();
  width = uikit::Screen::width();
  lineSpace = 3;
  hightlightColor = uikit::Color::rgb(0, 0, 255);
  userInteractionEnabled = true;
  hightLightBackgroudColor = uikit::Color::black(0.18);
}

std::optional<uikit::TextRange> ZQRSImplifyTextLink::parseRange(const std::string& text) {
  // Nine digits at most keep std::stoul within its range, and the whole text must match, not just
  // a part.
  static const std::regex form(R"(\s*\{\s*(\d{1,9})\s*,\s*(\d{1,9})\s*\}\s*)");
  std::smatch m;
  if (!std::regex_match(text, m, form)) return std::nullopt;
  return uikit::TextRange{std::stoul(m[1].str()), std::stoul(m[2].str())};
}

void ZQRSImplifyTextLink::matchAttributedString(const uikit::AttributedString& text,
                                                const std::vector<std::string>& rangsLink) {
  platText = text.string();
  links_.clear();
  attributedString = text;
  for (const auto& r : rangsLink) {
    auto range = parseRange(r);
    // "{3, 4}" ends at 7, so the text must be at least 7 long.
    if (!range || range->end() > text.length()) continue;
    uikit::TextAttributes link;
    link.color = hightlightColor;
    link.custom["MatchParseAttributeType"] = "20";
    link.custom["range"] = r;
    attributedString.addAttributes(*range, link);
    links_.push_back({uikit::utf16::substring(platText, range->location, range->length), *range, {}, kLinkType});
  }
  // What is drawn is what the label shows: its links are texts of their own.
  uikit::AttributedString shown = attributedString;
  // The marks go only into the copy for the base label; attributedString, which is laid out and
  // drawn here, stays without them.
  for (const auto& link : links_) {
    // Named by where it starts: two links of one wording stay two.
    shown.addCustom(link.range, uikit::TextAttributes::kLink, std::to_string(link.range.location));
  }
  Label::setAttributedText(shown);
  buildFrames();
}

std::optional<uikit::Point> ZQRSImplifyTextLink::pointOfText(const std::string& text) const {
  for (const auto& link : links_) {
    if (link.string != text || link.rects.empty()) continue;
    const auto& r = link.rects.front();
    // The first link with this wording that has a rectangle answers.
    const double top = std::max(r.y(), 0.0);  // as a press is tested
    return uikit::Point{r.x() + r.width() / 2, top + r.height() / 2};
  }
  return std::nullopt;
}

void ZQRSImplifyTextLink::buildFrames() {
  if (width < 0.01) width = frame().width();
  if (limitHeight < 0.01) limitHeight = frame().height();
  ctFrame_.emplace(attributedString, font, uikit::Rect{0, 0, width, limitHeight});
  const auto& lines = ctFrame_->lines();
  lines_ = static_cast<double>(lines.size());
  miniWidth_ = lines.empty() ? 0 : lines.size() == 1 ? lines.front().width : width;
  // Line origins are measured up from the bottom of the layout area, so subtracting from
  // limitHeight turns them into distances from the top. With a limit of 100, a last baseline at 60
  // and a descent of 4, the height is 100 - 60 + 4 + 1 = 45.
  if (!lines.empty()) height_ = limitHeight - lines.back().origin.y + lines.back().descent + 1;

  // The walk below passes over the runs once with a single current link, so the links must be in
  // text order, whatever order the caller gave.
  std::stable_sort(links_.begin(), links_.end(),
                   [](const Link& a, const Link& b) { return a.range.location < b.range.location; });
  size_t current = 0;
  for (size_t n = 0; n < lines.size() && current < links_.size(); ++n) {
    const auto& line = lines[n];
    for (const auto& run : line.runs) {
      if (current >= links_.size()) break;
      auto& link = links_[current];
      const size_t start = run.range.location;
      if (start < link.range.location || start > link.range.end()) continue;
      const double runHeight = run.ascent + run.descent;
      // With a limit of 100, a baseline at 80, a run height of 14 and a lineSpace of 3, the top is
      // 20 - 14 + 3 = 9.
      link.rects.push_back({line.origin.x + ctFrame_->offsetForCharacter(n, start),
                            (limitHeight - line.origin.y) - runHeight + lineSpace, run.width, runHeight});
      // The link stays current until a run reaches its end, so one broken over two lines gets a
      // rectangle on each.
      if (run.range.end() >= link.range.end()) ++current;
    }
  }
  setNeedsDisplay();
}

void ZQRSImplifyTextLink::drawRect(uikit::DrawingContext& context, const uikit::Rect&) {
  if (!ctFrame_) return;
  // Filled before the text is drawn, so the highlight lies behind the letters.
  for (const auto& link : links_) {
    if (link.range != rangeSelect) continue;
    context.setFillColor(chageBackGround ? hightLightBackgroudColor : uikit::Color::clear());
    for (const auto& r : link.rects) context.fillRect(r);
  }
  for (const auto& line : ctFrame_->lines()) {
    const double top = limitHeight - line.origin.y - line.ascent;
    context.drawText(uikit::utf16::substring(attributedString.string(), line.range.location, line.range.length),
                     {line.origin.x, top, line.width, line.ascent + line.descent}, font);
  }
}

void ZQRSImplifyTextLink::touchesBegan(const std::vector<uikit::Touch>& touches) {
  if (touches.empty()) return Label::touchesBegan(touches);
  const auto p = touches.front().locationIn(this);
  for (const auto& link : links_) {
    for (const auto& r : link.rects) {
      // A rectangle on the first line can start above the view; its top is then taken as 0 with
      // the height unchanged. Points exactly on an edge do not count.
      const double top = std::max(r.y(), 0.0);
      if (r.x() < p.x && p.x < r.x() + r.width() && top < p.y && p.y < top + r.height()) {
        rangeSelect = link.range;
        chageBackGround = true;
        linkStr = link.string;
        linkType = link.lineType;
        setNeedsDisplay();
        touch = true;
        return;
      }
    }
  }
  Label::touchesBegan(touches);
}

void ZQRSImplifyTextLink::touchesEnded(const std::vector<uikit::Touch>& touches) {
  // Only a press that hit a link sets this flag; other touches belong to the base label.
  if (!touch) return Label::touchesEnded(touches);
  touch = false;
  std::weak_ptr<ZQRSImplifyTextLink> weak = std::static_pointer_cast<ZQRSImplifyTextLink>(sharedView());
  // The highlight outlasts the release by kHighlightSeconds. The weak pointer lets the label go
  // away in the meantime.
  platform::RunLoop::main().postAfter(kHighlightSeconds, [weak] {
    if (auto self = weak.lock()) {
      self->chageBackGround = false;
      self->setNeedsDisplay();
    }
  });
  if (auto d = delegate.lock()) {
    d->coreLabel(*this, uikit::utf16::substring(platText, rangeSelect.location, rangeSelect.length), rangeSelect);
  }
}

// A cancelled press drops the highlight at once and tells the delegate nothing.
void ZQRSImplifyTextLink::touchesCancelled(const std::vector<uikit::Touch>& touches) {
  if (!touch) return Label::touchesCancelled(touches);
  touch = false;
  chageBackGround = false;
  setNeedsDisplay();
}

}  // namespace qf::ui
