/*
 * Shows the user's badge, name and growth value above a grid of member levels, three to a row.
 * config builds the header once from the session's user; request fetches the levels and, on
 * success, sorts them and has loadItems rebuild the grid below the header. Pulling down repeats
 * only the request, so the header keeps the values read when the page loaded. off carries the
 * running bottom edge from one step to the next.
 */
#include "features/mine/ZQRMemberCenterVc.h"

#include <vector>

#include "features/mine/MemberLogo.h"
#include "features/mine/ZQRGrowCountVc.h"
#include "features/mine/ZQRMemberLevel.h"
#include "features/mine/ZQRMemberNet.h"
#include "platform/ui/AttributedString.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Utf16.h"
#include "session/ZQRUserInfoCenter.h"
#include "session/ZQRUserInfoModel.h"
#include "shell/services/NSObjectZQR_Statistic.h"
#include "shell/services/ZQRStatistic.h"
#include "ui/RichLabel.h"

namespace qf::mine {

using uikit::Color;
using uikit::Font;
using uikit::Rect;

namespace {

// The first occurrence of `part` in `whole`, in UTF-16 units.
std::optional<uikit::TextRange> firstRangeOf(const std::string& whole, const std::string& part) {
  // An empty part would otherwise be found at position 0 and give a range of no length.
  if (part.empty()) return std::nullopt;
  // Both strings are converted first because a TextRange counts UTF-16 units, while a byte offset
  // would be wrong after Chinese text.
  const auto at = uikit::utf16::toUtf16(whole).find(uikit::utf16::toUtf16(part));
  if (at == std::u16string::npos) return std::nullopt;
  return uikit::TextRange{at, uikit::utf16::length(part)};
}

std::string growthText(const std::string& value) { return "成长值：" + value; }

}  // namespace

void ZQRMemberCenterVc::viewDidLoad() {
  ZQRMineScrollVc::viewDidLoad();
  configNavTitle("会员中心");
  // Needs the scroll view from the base class, and comes before request so that the tiles find the
  // header they are placed under.
  config();
  request();
  std::weak_ptr<ZQRMemberCenterVc> weak = self();
  refreshHeader = ui::ZQRRefreshHeader::headerWithRefreshingBlock([weak] {
    auto page = weak.lock();
    if (!page) return;
    shell::ZQRStatistic::zqr_exposeName(shell::zqr_widget_name(std::static_pointer_cast<uikit::ViewController>(page)));
    page->request();
  });
  scroll->addSubview(refreshHeader);
}

void ZQRMemberCenterVc::config() {
  const double w = uikit::Screen::width();
  auto user = session::ZQRUserInfoCenter::share()->userModel;
  // Without a user the header is built from a default model instead of being left out.
  if (!user) user = std::make_shared<session::ZQRUserInfoModel>();

  headImage = std::make_shared<uikit::ImageView>(Rect{0, 0, w, kHeaderHeight});
  headImage->backgroundColor = Color::white();
  headImage->userInteractionEnabled = true;
  scroll->addSubview(headImage);

  logo = MemberLogo::initWithCenterX(w / 2, 31);
  logo->setLevelIndex(user->memberLevel);
  // Must stay below kFirstTileTag, or loadItems would remove the logo along with the old tiles.
  logo->tag = kLogoTag;
  scroll->addSubview(logo);

  // Set before makeAtrStr runs, since that method reads the name from this member.
  userName_ = user->realUserName();
  const std::string grow = growthText(user->memberValueStr());
  titleLab = ui::RichLabel::initWithFrame(Rect{15, logo->frame().maxY() + 20, w - 30, 20});
  titleLab->textAlignment = uikit::TextAlignment::Center;
  titleLab->textColor = Color::white();
  titleLab->font = Font::system(14);
  titleLab->setAttributedText(makeAtrStr(grow));
  std::weak_ptr<ZQRMemberCenterVc> weak = self();
  // The tap text is the same string makeAtrStr puts in the label, so the underlined part is the
  // part that opens the growth records.
  titleLab->openTapOnTexts({grow}, [weak](int) {
    auto page = weak.lock();
    if (!page) return;
    if (auto nav = page->navigationController()) nav->push(std::make_shared<ZQRGrowCountVc>(), true);
  });
  headImage->addSubview(titleLab);

  auto heading = std::make_shared<uikit::Label>(Rect{0, titleLab->frame().maxY() + 23, w, 16});
  heading->textAlignment = uikit::TextAlignment::Center;
  heading->textColor = Color::rgb(51, 51, 51);
  heading->font = Font::system(16);
  heading->setText("会员成长体系");
  headImage->addSubview(heading);

  const Rect header = headImage->frame();
  auto bottom = std::make_shared<uikit::View>(Rect{0, header.height() - 0.5, header.width(), 0.5});
  bottom->backgroundColor = scroll->backgroundColor;
  headImage->addSubview(bottom);
  off = header.maxY();
}

uikit::AttributedString ZQRMemberCenterVc::makeAtrStr(const std::string& growText) const {
  uikit::AttributedString text(userName_ + "   " + growText);
  // An empty name gives no range, so the growth text is then styled alone.
  if (auto name = firstRangeOf(text.string(), userName_)) {
    uikit::TextAttributes look;
    look.color = Color::rgb(51, 51, 51);
    look.font = Font::system(12);
    text.addAttributes(*name, look);
  }
  if (auto grow = firstRangeOf(text.string(), growText)) {
    uikit::TextAttributes look;
    look.color = Color::rgb(37, 145, 255);
    look.font = Font::system(12);
    look.underline = true;
    text.addAttributes(*grow, look);
  }
  return text;
}

void ZQRMemberCenterVc::request() {
  std::weak_ptr<ZQRMemberCenterVc> weak = self();
  ZQRMemberNet::fetchMemberLevels([weak](bool success, std::shared_ptr<model::ZQRNetworkModel> object) {
    auto page = weak.lock();
    if (!page) return;
    // The first request starts before the header exists, hence the test. Ending the refresh ahead
    // of the success test stops the header after a failure too.
    if (page->refreshHeader) page->refreshHeader->endRefreshing();
    auto levels = std::dynamic_pointer_cast<ZQRMemberLevel>(object);
    // A failure keeps the tiles of the last success and says nothing.
    if (!success) return;
    // A success without data counts as an empty list and clears the grid.
    if (!levels) levels = std::make_shared<ZQRMemberLevel>();
    // Tiles are placed in list order, so sorting has to come before loadItems.
    levels->sortList();
    page->memberLevel = levels;
    page->loadItems();
  });
}

void ZQRMemberCenterVc::loadItems() {
  const double w = uikit::Screen::width();
  // Three tiles and two gaps of 1 point fill the width: at 320 each is 106 wide, at 0, 107 and
  // 214.
  const double a = (w - 2) / 3;
  // Collected first, because removing views while walking subviews would change the list under the
  // loop.
  std::vector<std::shared_ptr<uikit::View>> old;
  for (const auto& v : scroll->subviews())
    if (v->tag >= kFirstTileTag) old.push_back(v);
  for (const auto& v : old) v->removeFromSuperview();
  // Carries no tile tag, so the loop above does not catch it.
  if (closingLine_) closingLine_->removeFromSuperview();

  const double top = headImage ? headImage->frame().maxY() : kHeaderHeight;
  off = top;
  // A missing list becomes an empty one; the reference keeps the resulting temporary alive to the
  // end of the method.
  const auto& list = memberLevel && memberLevel->list ? *memberLevel->list : std::vector<ZQRLevelModel>{};
  for (size_t i = 0; i < list.size(); ++i) {
    const auto& level = list[i];
    auto tile = std::make_shared<uikit::View>(
        Rect{(a + 1) * static_cast<double>(i % 3), top + 161 * static_cast<double>(i / 3), a, kTileHeight});
    tile->backgroundColor = Color::white();
    tile->tag = kFirstTileTag + static_cast<int64_t>(i);
    scroll->addSubview(tile);

    auto badge = MemberLogo::initWithCenterX(a / 2, 31);
    badge->setLevelIndex(level.memberLevel);
    tile->addSubview(badge);

    auto value = std::make_shared<uikit::Label>(Rect{0, badge->frame().maxY() + 10, a, 16});
    value->textAlignment = uikit::TextAlignment::Center;
    value->textColor = Color::rgb(51, 51, 51);
    value->font = Font::system(12);
    // A limit of 10000 is shown as it is and 50000 as 5万; a level without a limit shows only the
    // label text.
    value->setText(growthText(level.uplimitStr()));
    tile->addSubview(value);
    off = tile->frame().maxY();
  }

  // With no levels off is still the header's bottom, so the line is drawn right below the header.
  closingLine_ = std::make_shared<uikit::View>(Rect{0, off, view()->frame().width(), 0.5});
  closingLine_->backgroundColor = Color::rgb(235, 235, 235);
  scroll->addSubview(closingLine_);
  // Leaves 64 points under the line, and has to be set before handleContentSize is called.
  off = closingLine_->frame().maxY() + 64;
  handleContentSize();
}

}  // namespace qf::mine
