#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/AttributedString.h"
#include "platform/ui/Label.h"
#include "platform/ui/TextFrame.h"

namespace qf::ui {

class ZQRSImplifyTextLink;

// Told which link was tapped.
struct ZQRSImplifyTextLinkDelegate {
  virtual ~ZQRSImplifyTextLinkDelegate() = default;
  virtual void coreLabel(ZQRSImplifyTextLink& label, const std::string& linkStr, uikit::TextRange range) = 0;
};

// A label that lays out and draws an attributed text itself and makes given
// ranges of it tappable links: a pressed link is highlighted, and its
// release tells the delegate wherever the finger lifts.
class ZQRSImplifyTextLink : public uikit::Label {
 public:
  static constexpr const char* kLinkType = "MatchParserNameTypeUrl";
  static constexpr double kHighlightSeconds = 0.2;

  struct Link {
    std::string string;
    uikit::TextRange range;
    std::vector<uikit::Rect> rects;  // in view coordinates, one per run
    std::string lineType = kLinkType;
  };

  static std::shared_ptr<ZQRSImplifyTextLink> initWithFrame(uikit::Rect frame);
  using uikit::Label::Label;
  std::string className() const override { return "ZQRSImplifyTextLink"; }
  void awakeFromNib() { initDate(); }
  void initDate();

  // Takes the text and makes a link of every range given in the "{loc,
  // len}" form. A range that does not parse or reaches outside the text is
  // skipped. The link colour is read now.
  void matchAttributedString(const uikit::AttributedString& text, const std::vector<std::string>& rangsLink);

  uikit::AttributedString attributedString;
  std::string platText;
  uikit::Color hightlightColor = uikit::Color::rgb(0, 0, 255);
  uikit::Color hightLightBackgroudColor = uikit::Color::black(0.18);
  float lineSpace = 3;
  double width = 0;
  double limitHeight = 0;
  double numberOfTotalLines() const { return lines_; }
  double miniWidth() const { return miniWidth_; }
  double height() const { return height_; }
  bool chageBackGround = false;
  std::weak_ptr<ZQRSImplifyTextLinkDelegate> delegate;
  const std::vector<Link>& links() const { return links_; }
  const std::optional<uikit::TextFrame>& ctFrame() const { return ctFrame_; }
  uikit::TextRange rangeSelect;
  bool touch = false;
  std::string linkStr;
  std::string linkType;

  void drawRect(uikit::DrawingContext& context, const uikit::Rect& rect) override;
  // A link is pressed where its first rectangle is drawn.
  std::optional<uikit::Point> pointOfText(const std::string& text) const override;
  void touchesBegan(const std::vector<uikit::Touch>& touches) override;
  void touchesEnded(const std::vector<uikit::Touch>& touches) override;
  void touchesCancelled(const std::vector<uikit::Touch>& touches) override;

  // "{3, 4}" as a range; nothing for another text.
  static std::optional<uikit::TextRange> parseRange(const std::string& text);

 private:
  void buildFrames();
  std::vector<Link> links_;
  std::optional<uikit::TextFrame> ctFrame_;
  double lines_ = 0;
  double miniWidth_ = 0;
  double height_ = 0;
};

}  // namespace qf::ui
