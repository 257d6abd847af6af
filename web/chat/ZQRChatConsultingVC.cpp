/*
 * Runs the chat page: a table with one section per message above an input bar that carries text,
 * emoji codes and pictures. Messages from the chat engine and the person's own sends meet in
 * receiveMessage, which queues the list change on the main loop; there a row is replaced,
 * confirmed or appended. The table callbacks index arrChatItme by section, so list and table must
 * change together, while a pull puts older stored rows at its front. Keyboard, emoji panel and
 * text growth only set two constraint constants, which take effect at the next layout pass.
 * viewDidLoad has to run first, since it connects the views.
 */
#include "web/chat/ZQRChatConsultingVC.h"

#include <algorithm>
#include <cmath>
#include <set>

#include "accountkit/service/RQUserModel.h"
#include "features/cards/addPhotoCover.h"
#include "foundation/NSDateCommon.h"
#include "network/NSStringCommon.h"
#include "platform/runtime/RunLoop.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/Label.h"
#include "platform/ui/LayoutResources.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TapGestureRecognizer.h"
#include "platform/ui/Utf16.h"
#include "platform/ui/ViewAnimation.h"
#include "session/ZQRUserInfoCenter.h"
#include "session/ZQRUserInfoModel.h"
#include "ui/categories/UIViewCorner.h"
#include "web/chat/ZQRChatImageUpload.h"
#include "web/chat/ZQRChatItemCell.h"
#include "web/chat/ZQRChatPromptCell.h"
#include "web/chat/ZQRExpressionTable.h"
#include "web/chat/ZQRJSObjectManagement.h"
#include "web/chat/ZQRPicSHowCell.h"
#include "web/chat/ZQRPicShowHengCell.h"
#include "web/chat/dataManager.h"

namespace qf::web::chat {
namespace {

using Picker = platform::media::ImagePickerController;

// The page's layout: the list above the input bar. The two constraints only
// carry the bar's height and its distance from the bottom; the page places
// the views from them at every layout pass.
uikit::LayoutLoad buildChatConsultingLayout(const std::shared_ptr<uikit::Responder>& owner) {
  // The zero heights are placeholders; viewDidLayoutSubviews gives both views their real frames.
  const double width = uikit::Screen::width();
  auto table = std::make_shared<uikit::TableView>(uikit::Rect{0, 0, width, 0});
  table->backgroundColor = uikit::Color::rgb(235, 235, 235);
  table->separatorNone = true;
  auto box = ZQRInputBox::make(width);
  auto height = uikit::LayoutConstraint::size(box, uikit::LayoutAttribute::Height, ZQRInputBox::kHeight);
  height->identifier = "inputBoxHeight";
  auto bottom = uikit::LayoutConstraint::make(box, uikit::LayoutAttribute::Bottom, uikit::LayoutRelation::Equal,
                                              nullptr, uikit::LayoutAttribute::Bottom, 1, 0);
  bottom->identifier = "bottomNumber";
  uikit::LayoutLoad load;
  load.topLevelObjects = {table, box};
  load.connect("mTableView", table);
  load.connect("inputBox", box);
  load.connect("inputBox_textView", box->textView());
  load.connect("inputBox_BtnEmoji", box->emojiButton());
  load.connect("inputBox_BtnPic", box->pictureButton());
  load.connect("inputBoxHeight", height);
  load.connect("bottomNumber", bottom);
  // The members are also set directly because the fallback in viewDidLoad uses only
  // topLevelObjects of the result and relies on this block to point the page at the new views.
  if (auto page = std::dynamic_pointer_cast<ZQRChatConsultingVC>(owner)) {
    page->mTableView = table;
    page->inputBox = box;
    page->inputBox_textView = box->textView();
    page->inputBox_BtnEmoji = box->emojiButton();
    page->inputBox_BtnPic = box->pictureButton();
    page->inputBoxHeight = height;
    page->bottomNumber = bottom;
  }
  return load;
}

// The emoji names joined as the keyboard lists them; a token is a code when
// it occurs in this text.
const std::string& emojiNameList() {
  // Joined once, at the first call, and kept for the life of the process.
  static const std::string names = [] {
    std::string joined;
    for (const auto& code : ZQRExpressionTable::codes()) joined += (joined.empty() ? "" : ",") + code;
    return joined;
  }();
  return names;
}

// A range that lies inside the text and cuts no surrogate pair.
bool isWholeRange(const std::u16string& text, uikit::TextRange range) {
  // Location is checked first, so the subtraction cannot wrap below zero, and location + length is
  // never formed before it is known to fit. In a text of 5 units, location 4 with length 2 fails
  // because 2 > 1.
  if (range.location > text.size() || range.length > text.size() - range.location) return false;
  return !uikit::utf16::splitsPair(text, range.location) && !uikit::utf16::splitsPair(text, range.end());
}

// Answers an empty text when there is no user, so callers need no check of their own.
std::string chatPageUid() {
  auto user = session::ZQRUserInfoCenter::share()->userModel->user();
  return user ? user->uid : std::string();
}

// Where the pixel shown at (x, y) of an upright picture `width` × `height`
// is stored in pixels `stored` wide and high.
std::pair<int, int> storedPixel(uikit::Image::Orientation orientation, int x, int y, int width, int height,
                                int storedWidth, int storedHeight) {
  using O = uikit::Image::Orientation;
  // Quarter turns swap the axes: a step along an upright row is a step along a stored column. For
  // Right with stored pixels 4 wide and 3 high, the upright picture is 3 by 4; its corner (0, 0)
  // reads stored (0, 2) and its corner (2, 3) reads stored (3, 0).
  switch (orientation) {
    case O::Up: return {x, y};
    case O::UpMirrored: return {width - 1 - x, y};
    case O::Down: return {width - 1 - x, height - 1 - y};
    case O::DownMirrored: return {x, height - 1 - y};
    case O::Left: return {storedWidth - 1 - y, x};
    case O::Right: return {y, storedHeight - 1 - x};
    case O::LeftMirrored: return {y, x};
    case O::RightMirrored: return {storedWidth - 1 - y, storedHeight - 1 - x};
  }
  // Reached only by a value outside the eight cases, which is then read as upright.
  return {x, y};
}

}  // namespace

ZQRChatConsultingVC::ZQRChatConsultingVC() = default;

// Covers a page that goes away without passing through willMoveToParent. After a normal departure
// chat_ is still set, so closeChat gets the same chat a second time and has to accept that.
ZQRChatConsultingVC::~ZQRChatConsultingVC() {
  for (auto& token : observers_) platform::NotificationCenter::defaultCenter().removeObserver(token);
  observers_.clear();
  // Only its own: a chat page opened while this one was leaving has its own chat.
  if (chat_) ZQRJSObjectManagement::shareJSOCManager()->closeChat(*chat_);
}

void ZQRChatConsultingVC::willMoveToParent(uikit::ViewController* parent) {
  shell::ZQRBaseViewController::willMoveToParent(parent);
  // A null new parent while the old one is still set means the page is being taken out. Closing
  // here ends the chat at once, even if something keeps the page object alive longer.
  if (!parent && this->parent() && chat_) ZQRJSObjectManagement::shareJSOCManager()->closeChat(*chat_);
}

void ZQRChatConsultingVC::viewDidLoad() {
  ZQRBaseViewController::viewDidLoad();
  // A layout already registered under this name wins; the built-in one only fills the gap.
  if (!uikit::LayoutResources::hasLayout(kClassName)) {
    uikit::LayoutResources::registerLayout(kClassName, buildChatConsultingLayout);
  }
  auto load = uikit::LayoutResources::load(kClassName, sharedController());
  for (const auto& top : load.topLevelObjects) view()->addSubview(top);
  // inputBox_BtnPic is not demanded here: a layout may leave the picture button out, and its
  // action is then skipped below.
  if (!mTableView || !inputBox || !inputBox_textView || !inputBox_BtnEmoji || !inputBoxHeight || !bottomNumber) {
    // A layout without the page's parts: build the page's own.
    for (const auto& top : load.topLevelObjects) top->removeFromSuperview();
    for (const auto& top : buildChatConsultingLayout(sharedController()).topLevelObjects) view()->addSubview(top);
  }
  auto weak = std::weak_ptr<ZQRChatConsultingVC>(self());

  configNavTitle(kConnectingTitle);
  // Input stays locked until receiveMessage gets the first message and calls setConnected(true).
  inputBox->userInteractionEnabled = false;
  arrChatItme.clear();
  locationDelet = kNoCursor;

  auto& center = platform::NotificationCenter::defaultCenter();
  observers_.push_back(center.addObserver(weak, ZQRChatAcceptModel::kTimeOutNotification, nullptr,
                                          [](ZQRChatConsultingVC& page, const platform::Notification&) {
                                            // The notification is not examined for which message
                                            // timed out, so the whole table is drawn again.
                                            page.mTableViewReloadate();
                                          }));

  // The address and the message handler are set before loading starts, so a message that comes
  // early already finds its receiver.
  auto engine = ZQRJSObjectManagement::shareJSOCManager();
  chat_ = engine->setupChat(view());
  engine->setHtmlUrl(baseUrl_);
  engine->passModel([weak](const std::shared_ptr<ZQRChatAcceptModel>& model) {
    if (auto page = weak.lock()) page->receiveMessage(model, false);
  });
  engine->loadURLHtml();

  registKeyBoardNotF();

  uikit::makeCorner(*inputBox_textView, 6);
  inputBox_textView->layer()->borderWidth = 0.5;
  inputBox_textView->layer()->borderColor = uikit::Color::rgb(180, 182, 186);
  inputBox_textView->setDelegate(std::static_pointer_cast<uikit::TextView::Delegate>(self()));

  mTableView->setDataSource(std::static_pointer_cast<uikit::TableView::DataSource>(self()));
  mTableView->setDelegate(std::static_pointer_cast<uikit::TableView::Delegate>(self()));
  mTableView->registerCell(ZQRPicSHowCell::kLayoutName, [] { return ZQRPicSHowCell::load(); });
  mTableView->registerCell(ZQRPicShowHengCell::kLayoutName, [] { return ZQRPicShowHengCell::load(); });
  mTableView->registerCell(ZQRChatPromptCell::kLayoutName, [] { return ZQRChatPromptCell::load(); });
  // The page is looked up when a cell is made, not now, so the cell gets the navigation controller
  // of that moment. cellForRow does the same for cells it has to load itself.
  mTableView->registerCell(ZQRChatItemCell::kLayoutName, [weak] {
    auto cell = ZQRChatItemCell::load();
    if (auto page = weak.lock()) cell->setDelegate(page->navigationController());
    return cell;
  });
  refreshHeader_ = ui::ZQRPullDownRefreshHeader::headerWithRefreshingBlock([weak] {
    if (auto page = weak.lock()) page->loadLocationData();
  });
  mTableView->addSubview(refreshHeader_);

  inputBox_BtnEmoji->addAction(
      [weak](uikit::Control& control) {
        if (auto page = weak.lock()) page->btnEmojiClick(static_cast<uikit::Button&>(control));
      },
      uikit::TouchUpInside);
  // The picture button is optional, unlike the other parts checked above.
  if (inputBox_BtnPic) {
    inputBox_BtnPic->addAction(
        [weak](uikit::Control&) {
          if (auto page = weak.lock()) page->btnSelectPic();
        },
        uikit::TouchUpInside);
  }
  view()->setNeedsLayout();
}

void ZQRChatConsultingVC::viewDidLayoutSubviews() {
  ZQRBaseViewController::viewDidLayoutSubviews();
  // A layout pass may come before the views are connected.
  if (!inputBox || !mTableView) return;
  const uikit::Rect bounds = view()->bounds();
  const double boxHeight = inputBoxHeight->constant();
  // With a page 600 high, a bar of 50 and a bottom distance of 200, the bar starts at 350 and the
  // table fills the 350 above it.
  const double boxY = bounds.height() - bottomNumber->constant() - boxHeight;
  inputBox->setFrame({0, boxY, bounds.width(), boxHeight});
  // The clamp keeps the table from a negative height when the bar and the space below it need more
  // than the page has.
  mTableView->setFrame({0, 0, bounds.width(), std::max(0.0, boxY)});
}

// A new constraint constant moves nothing by itself, as the frames are worked out in
// viewDidLayoutSubviews. Marking the view first makes layoutIfNeeded really run that pass.
void ZQRChatConsultingVC::layoutNow() {
  view()->setNeedsLayout();
  view()->layoutIfNeeded();
}

void ZQRChatConsultingVC::layoutAnimated() {
  auto target = view();
  target->setNeedsLayout();
  // The layout pass has to run inside the block for the frame changes to be animated. The block
  // holds the view rather than the page.
  uikit::ViewAnimation::animate(kLayoutAnimation, [target] { target->layoutIfNeeded(); });
}

void ZQRChatConsultingVC::setConnected(bool connected) {
  if (!inputBox) return;
  inputBox->userInteractionEnabled = connected;
  configNavTitle(connected ? kOnlineTitle : kConnectingTitle);
}

// --- messages

void ZQRChatConsultingVC::receiveMessage(const std::shared_ptr<ZQRChatAcceptModel>& model, bool isLocal) {
  if (!model) return;
  // Any message, the person's own included, counts as proof of a connection and unlocks the input
  // bar. It happens at once, ahead of the queued list change.
  setConnected(true);
  auto weak = std::weak_ptr<ZQRChatConsultingVC>(self());
  // The list and the table change together, in order, on the main queue.
  platform::RunLoop::main().post([weak, model, isLocal] {
    auto page = weak.lock();
    if (!page || !page->mTableView) return;
    // The row is looked up by storeId first and by clientMsgId second; only a message that matches
    // neither becomes a new row. Local messages skip both lookups, because they are new by
    // definition.
    if (!isLocal && page->replaceListed(model)) {
      page->mTableView->reloadData();
      return;
    }
    // Only the customer's own type can be the echo of something sent from here, so other types go
    // straight to appendRow.
    if (!isLocal && model->type == ZQRChatAcceptModel::kTypeCustomer && page->confirmEcho(*model)) {
      page->mTableView->reloadData();
      return;
    }
    page->appendRow(model);
  });
}

bool ZQRChatConsultingVC::replaceListed(const std::shared_ptr<ZQRChatAcceptModel>& model) {
  // A message is filed as it comes, so a pull made while it was being
  // decoded may have listed its row already: that row takes its text.
  if (!model->storeId) return false;
  for (auto& row : arrChatItme) {
    if (row->storeId != model->storeId) continue;
    // The whole model is swapped, not merged, so the row keeps its place in the list while
    // everything it shows comes from the new model.
    row = model;
    return true;
  }
  return false;
}

bool ZQRChatConsultingVC::confirmEcho(const ZQRChatAcceptModel& echo) {
  if (!echo.clientMsgId) return false;
  // Searched from the newest row, since an echo normally belongs to a recent send. Rows without a
  // clientMsgId cannot match, as the echo is known to have one.
  for (auto it = arrChatItme.rbegin(); it != arrChatItme.rend(); ++it) {
    auto& row = **it;
    if (row.clientMsgId != echo.clientMsgId) continue;
    row.time = echo.time;
    // State 1 marks the row as sent. The row keeps its own content and takes only the time, the
    // state and the store's row from the echo.
    row.setSendSucessState(1);
    // With the storeId set, loadLocationData recognises the row and does not list it a second
    // time.
    if (echo.storeId) row.storeId = echo.storeId;
    return true;
  }
  return false;
}

void ZQRChatConsultingVC::appendRow(const std::shared_ptr<ZQRChatAcceptModel>& model) {
  // The list grows before the table is told, because the table asks for the new section's cell,
  // height and header by index. With three rows listed, the new one becomes section 3.
  arrChatItme.push_back(model);
  const int last = static_cast<int>(arrChatItme.size()) - 1;
  mTableView->insertSections({last}, uikit::TableView::RowAnimation::Fade);
  mTableView->scrollToRow({last, 0}, uikit::TableView::ScrollPosition::Top, true);
}

void ZQRChatConsultingVC::sendMessage() {
  const std::string text = inputBox_textView->text();
  if (text.empty()) return;
  auto model = ZQRJSObjectManagement::shareJSOCManager()->sendMessage(text);
  // Without a model nothing was sent: the text stays in the box and the bar is locked until the
  // next message arrives.
  if (!model) {
    setConnected(false);
    return;
  }
  receiveMessage(model, true);
  inputBox_textView->setText("");
  // The box may have grown over several lines, so the bar returns to its starting height with the
  // text gone.
  inputBoxHeight->setConstant(ZQRInputBox::kHeight);
  layoutNow();
}

// Posted like the row changes in receiveMessage, so the reload follows those already queued.
void ZQRChatConsultingVC::mTableViewReloadate() {
  auto weak = std::weak_ptr<ZQRChatConsultingVC>(self());
  platform::RunLoop::main().post([weak] {
    auto page = weak.lock();
    if (page && page->mTableView) page->mTableView->reloadData();
  });
}

void ZQRChatConsultingVC::loadLocationData() {
  // The anchor is the oldest filed row in the store's own order (time, then
  // row; rows without a time last): rows never filed (the acceptance prompt)
  // are no anchor, nor is a row without a time that arrived here, which the
  // store puts after every timed one. Where the last page ended counts too.
  auto before = [](const ZQRChatAcceptModel& a, const ZQRChatAcceptModel& b) {
    // True means that a lies further back in the history. A row without a time is further back
    // than any timed one, and at equal times the smaller storeId is. Times are compared as text,
    // which gives the order of time only while all stamps share one fixed format.
    if (a.time.has_value() != b.time.has_value()) return !a.time;
    if (a.time && *a.time != *b.time) return *a.time < *b.time;
    return a.storeId < b.storeId;
  };
  // Starting from the end of the last page keeps the anchor from moving forward again.
  std::shared_ptr<ZQRChatAcceptModel> from = historyEnd_;
  std::set<int64_t> listed;
  for (const auto& row : arrChatItme) {
    if (!row->storeId) continue;
    listed.insert(*row->storeId);
    if (row->time && (!from || before(*row, *from))) from = row;
  }
  // With no filed row and no earlier page, the anchor carries only the uid.
  auto anchor = ZQRChatAcceptModel::make();
  if (from) {
    anchor->time = from->time;
    anchor->storeId = from->storeId;
  }
  anchor->uid = chatPageUid();
  const auto older = dataManager::sharedManager()->selectDataWithUid("1", kHistoryPageSize, *anchor);
  // Moved on even if every row of the page turns out to be listed already; otherwise the next pull
  // would ask for the same page again.
  if (!older.empty()) historyEnd_ = older.back();
  // The page comes newest first, so putting each row at the front restores reading order: 9, 8, 7
  // pulled above a listed 10 gives 7, 8, 9, 10.
  for (const auto& model : older) {
    // A message that arrived on this page is filed and listed already.
    if (model->storeId && !listed.insert(*model->storeId).second) continue;
    // Pulled rows are shown as sent. State 0 would start a time-out for a message that is not
    // being sent.
    model->setSendSucessState(1);
    arrChatItme.insert(arrChatItme.begin(), model);
  }
  // Also reached when the store has nothing older, so the header always closes.
  refreshHeader_->endRefreshing();
  mTableView->reloadData();
}

// --- emoji panel and keyboard

void ZQRChatConsultingVC::createEmojiView() {
  // Built at the first showing and afterwards only hidden and shown, so the callback is registered
  // once.
  if (emojiView) return;
  emojiView = ZQREmojiView::initWithFrame({});
  auto weak = std::weak_ptr<ZQRChatConsultingVC>(self());
  emojiView->btnClickGetEmojiCode([weak](const std::string& code) {
    if (auto page = weak.lock()) page->receiveEmoji(code);
  });
  view()->addSubview(emojiView);
}

void ZQRChatConsultingVC::showPanel(bool shown) {
  if (shown) createEmojiView();
  if (emojiView) emojiView->hidden = !shown;
}

// The tag is the state btnEmojiClick decides on: kEmojiTag means a tap opens the panel,
// kKeyboardTag means a tap returns to the keyboard. Tag and picture change together here so that
// they cannot disagree.
void ZQRChatConsultingVC::setEmojiButton(int64_t tag) {
  inputBox_BtnEmoji->tag = tag;
  inputBox_BtnEmoji->setImage(uikit::Image::named(tag == kEmojiTag ? ZQRInputBox::kEmojiImage : kKeyboardImage));
}

void ZQRChatConsultingVC::btnEmojiClick(uikit::Button& button) {
  if (button.tag == kEmojiTag) {
    bottomNumber->setConstant(ZQREmojiView::kHeight);
    layoutNow();
    showPanel(true);
    setEmojiButton(kKeyboardTag);
    // Must be set before endEditing: the keyboard's hiding calls keyboardWillHide, which would
    // otherwise drop the bar to the bottom and under the panel.
    isClickEmjion = true;
    view()->endEditing(true);
  } else {
    showPanel(false);
    setEmojiButton(kEmojiTag);
    // The bar's distance is not touched here; keyboardWillShow sets it from the keyboard's height.
    inputBox_textView->becomeFirstResponder();
  }
}

void ZQRChatConsultingVC::registKeyBoardNotF() {
  auto& center = platform::NotificationCenter::defaultCenter();
  auto weak = std::weak_ptr<ZQRChatConsultingVC>(self());
  observers_.push_back(center.addObserver(weak, uikit::Keyboard::kWillShow, nullptr,
                                          [](ZQRChatConsultingVC& page, const platform::Notification& note) {
                                            page.keyboardWillShow(note);
                                          }));
  observers_.push_back(center.addObserver(weak, uikit::Keyboard::kWillHide, nullptr,
                                          [](ZQRChatConsultingVC& page, const platform::Notification& note) {
                                            page.keyboardWillHide(note);
                                          }));
}

void ZQRChatConsultingVC::keyboardWillShow(const platform::Notification& note) {
  // Forcing the tag sends btnEmojiClick down its closing branch, so the panel goes away and the
  // button is reset even when the person tapped straight into the text box.
  inputBox_BtnEmoji->tag = kKeyboardTag;
  btnEmojiClick(*inputBox_BtnEmoji);
  double height = 0;
  const auto& end = note.userInfo.is_object() ? note.userInfo.value("frameEnd", nlohmann::json()) : nlohmann::json();
  // The height is the fourth number of the frame: 0, 400, 320, 216 gives 216. A missing or
  // malformed frame leaves the bar at the bottom.
  if (end.is_array() && end.size() == 4 && end[3].is_number()) height = end[3].get<double>();
  bottomNumber->setConstant(height);
  layoutAnimated();
  const double overflow = mTableView->contentSize().height - mTableView->bounds().height();
  // Scrolls the end of the list to just above the bar: content 900 high in a table of 350 gives an
  // offset of 550. A list that fits is left where it is.
  if (overflow > 0) mTableView->setContentOffset({0, overflow}, true);
}

void ZQRChatConsultingVC::keyboardWillHide(const platform::Notification&) {
  // The flag is good for one hiding only: the one caused by opening the panel, when the bar must
  // stay at the panel's height. Every other hiding takes the bar down.
  if (isClickEmjion) {
    isClickEmjion = false;
    bottomNumber->setConstant(ZQREmojiView::kHeight);
    layoutNow();
  } else {
    bottomNumber->setConstant(0);
    layoutAnimated();
  }
}

void ZQRChatConsultingVC::scrollViewWillBeginDragging(uikit::ScrollView&) {
  inputBox_textView->resignFirstResponder();
  // Closing the panel raises no keyboard notification, so the bar has to be lowered here.
  if (emojiView && !emojiView->hidden) {
    showPanel(false);
    setEmojiButton(kEmojiTag);
    bottomNumber->setConstant(0);
    layoutNow();
  }
}

void ZQRChatConsultingVC::fitTextBox() {
  const double height = inputBox_textView->contentHeight();
  // From the limit on, the bar keeps its last height and the text scrolls inside the box.
  if (height < kGrowLimit) {
    inputBoxHeight->setConstant(height + kTextMargin);
    layoutNow();
  }
}

void ZQRChatConsultingVC::receiveEmoji(const std::string& code) {
  if (code == ZQREmojiView::kSendCode) {
    sendMessage();
    return;
  }
  const std::string text = inputBox_textView->text();
  if (code == ZQREmojiView::kDeleteCode) {
    // Searching bytes is sound here: in UTF-8 the byte of '[' never occurs inside a longer
    // character. A text without a bracket is left alone.
    const auto open = text.rfind('[');
    if (open == std::string::npos) return;
    fitTextBox();
    inputBox_textView->setText(text.substr(0, open));
    return;
  }
  inputBox_textView->setText(text + code);
  const double height = inputBox_textView->contentHeight();
  if (height < kGrowLimit) {
    fitTextBox();
  } else {
    // Keeps the last line in view once the box has stopped growing. If the content is 100 high,
    // the bar 70 and the margin 10, the box shows 60, and an offset of 40 brings the end into
    // sight.
    inputBox_textView->setContentOffset({0, height - inputBoxHeight->constant() + kTextMargin});
  }
}

// --- text box

bool ZQRChatConsultingVC::shouldChangeText(uikit::TextView& textView, uikit::TextRange range, const std::string& text) {
  // Only a lone line break, as the return key gives, sends the message. Pasted text with line
  // breaks inside goes through as an ordinary change.
  if (text == "\n") {
    sendMessage();
    return false;
  }
  // The range counts UTF-16 units while the text is held in UTF-8, so the units are needed before
  // any index is used.
  const std::u16string units = uikit::utf16::toUtf16(textView.text());
  if (!isWholeRange(units, range)) return false;
  // Deleting the closing bracket of an emoji code removes the whole code. In "hi[ab]yo", with
  // "[ab]" a known code, deleting unit 5 finds the opening bracket at 2, leaves "hiyo" and puts
  // the caret at 2.
  if (text.empty() && range.length == 1 && units[range.location] == u']') {
    // The nearest opening bracket is taken, so the token never spans two codes.
    const auto open = units.rfind(u'[', range.location);
    if (open != std::u16string::npos) {
      const std::string token = uikit::utf16::toUtf8(units.substr(open, range.end() - open));
      // Brackets the person typed around other text are not in the list, so only the one character
      // is deleted, by the normal path below.
      if (emojiNameList().find(token) != std::string::npos) {
        const bool textFollows = range.end() < units.size();
        // Flag and position are set before setText, which may itself report a selection change. At
        // the end of the text no caret correction is asked for.
        if (textFollows) {
          isNeedMoveCursor = true;
          locationDelet = static_cast<int64_t>(open);
        }
        textView.setText(uikit::utf16::toUtf8(units.substr(0, open) + units.substr(range.end())));
        // The caret may already stand where it goes; then no selection change comes.
        if (isNeedMoveCursor) textViewDidChangeSelection(textView);
        fitTextBox();
        // The edit is already done; answering true would let the box apply the old range to the
        // new text.
        return false;
      }
    }
  }
  fitTextBox();
  return true;
}

void ZQRChatConsultingVC::textViewDidChangeSelection(uikit::TextView& textView) {
  if (!isNeedMoveCursor) return;
  // Cleared before the caret moves, because setSelectedRange can bring this method back in; the
  // second call then returns at once.
  isNeedMoveCursor = false;
  const auto location = static_cast<size_t>(locationDelet);
  locationDelet = kNoCursor;
  textView.setSelectedRange({location, 0});
}

// --- pictures

void ZQRChatConsultingVC::btnSelectPic() {
  // Cleared before endEditing below, so that keyboardWillHide takes the bar to the bottom instead
  // of leaving room for a panel.
  isClickEmjion = false;
  showPanel(false);
  bottomNumber->setConstant(0);
  layoutNow();
  view()->endEditing(true);
  auto weak = std::weak_ptr<ZQRChatConsultingVC>(self());
  cards::addPhotoCover::initWithAction([weak](int choice) {
    if (auto page = weak.lock()) page->pictureSource(choice);
  })->show();
}

// Choice 2 is the photo library and 1 the camera; any other value does nothing.
void ZQRChatConsultingVC::pictureSource(int choice) {
  if (choice == 2) {
    presentPicker(Picker::SourceType::PhotoLibrary);
  } else if (choice == 1) {
    if (Picker::isSourceTypeAvailable(Picker::SourceType::Camera)) {
      presentPicker(Picker::SourceType::Camera);
    } else {
      uikit::AlertView::make("", kNoCameraMessage, {}, kNoCameraButton)->show();
    }
  }
}

void ZQRChatConsultingVC::presentPicker(Picker::SourceType source) {
  auto picker = Picker::make(source);
  if (!picker) return;
  picker->delegate = std::static_pointer_cast<platform::media::ImagePickerControllerDelegate>(self());
  // Presented from the navigation controller when there is one, otherwise from the page itself.
  if (auto nav = navigationController()) {
    nav->present(picker, true);
  } else {
    present(picker, true);
  }
}

void ZQRChatConsultingVC::imagePickerDidFinishPicking(platform::media::ImagePickerController& picker,
                                                      const platform::media::PickedMedia& media) {
  // Turned upright before anything else, so the size check, the kept file and the upload all work
  // on the same pixels.
  auto picture = fixOrientation(media.originalImage);
  if (!picture || picture->pixelWidth() <= 0 || picture->pixelHeight() <= 0) return;
  // Made without a send time-out: the upload's callback alone decides whether the row ends as sent
  // or failed.
  auto model = ZQRChatAcceptModel::make();
  model->uid = chatPageUid();
  model->type = ZQRChatAcceptModel::kTypeCustomer;
  model->saveData(picture);
  model->time = foundation::string(platform::RunLoop::main().wallNow());
  receiveMessage(model, true);
  auto weak = std::weak_ptr<ZQRChatConsultingVC>(self());
  // The callback owns the model but not the page. If the page is gone by then, the result is
  // dropped and updateModel does not run.
  ZQRChatImageUpload::upload(*picture, kFirstUploadQuality, [weak, model](bool success) {
    if (auto page = weak.lock()) page->updateModel(model, success);
  });
  picker.dismiss(false);
}

void ZQRChatConsultingVC::updateModel(const std::shared_ptr<ZQRChatAcceptModel>& model, bool success) {
  // A picture is filed in the store only once its upload has succeeded. A failed one, state 2, is
  // not filed here and stays just a row of this page.
  if (success) {
    model->setSendSucessState(1);
    ZQRJSObjectManagement::shareJSOCManager()->insertChatAcceptModel(model);
  } else {
    model->setSendSucessState(2);
  }
  mTableViewReloadate();
}

std::shared_ptr<uikit::Image> ZQRChatConsultingVC::fixOrientation(const std::shared_ptr<uikit::Image>& picture) {
  if (!picture || picture->orientation() == uikit::Image::Orientation::Up) return picture;
  const uikit::Bitmap stored = picture->bitmap();
  const bool quarter = uikit::Image::isQuarterTurn(picture->orientation());
  // A quarter turn swaps the sides: stored 4 by 3 becomes upright 3 by 4.
  const int width = quarter ? stored.height : stored.width;
  const int height = quarter ? stored.width : stored.height;
  uikit::Bitmap upright(width, height);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      // Goes through the target pixels and looks up the source of each, so every upright pixel is
      // written exactly once.
      const auto [sx, sy] = storedPixel(picture->orientation(), x, y, width, height, stored.width, stored.height);
      upright.setPixel(x, y, stored.pixel(sx, sy));
    }
  }
  auto result = uikit::Image::fromBitmap(std::move(upright), picture->scale());
  // If no picture can be made from the new pixels, the caller gets the unturned original rather
  // than none.
  return result ? result : picture;
}

// --- table

std::shared_ptr<uikit::TableViewCell> ZQRChatConsultingVC::cellForRow(uikit::TableView& table,
                                                                      uikit::IndexPath indexPath) {
  // Each message is a section of its own, so the section is the list index and the row number is
  // not used.
  const auto& model = arrChatItme.at(static_cast<size_t>(indexPath.section));
  // A picture address is tested before the prompt type. heightForRow has to test in the same
  // order, or a row would get the height of another kind of cell.
  if (model->strURl) {
    const char* identifier = model->iamgeIsShu ? ZQRPicSHowCell::kLayoutName : ZQRPicShowHengCell::kLayoutName;
    auto cell = std::dynamic_pointer_cast<ZQRPicSHowCell>(table.dequeueReusableCell(identifier));
    if (!cell) cell = model->iamgeIsShu ? ZQRPicSHowCell::load() : ZQRPicShowHengCell::load();
    cell->setModle(model);
    return cell;
  }
  if (model->isPrompt()) {
    auto cell = std::dynamic_pointer_cast<ZQRChatPromptCell>(table.dequeueReusableCell(ZQRChatPromptCell::kLayoutName));
    if (!cell) cell = ZQRChatPromptCell::load();
    cell->setLabelPromptInfor(model->shownText());
    return cell;
  }
  auto cell = std::dynamic_pointer_cast<ZQRChatItemCell>(table.dequeueReusableCell(ZQRChatItemCell::kLayoutName));
  // A cell loaded here did not come from the registered maker, so it needs its delegate set as
  // well.
  if (!cell) {
    cell = ZQRChatItemCell::load();
    cell->setDelegate(navigationController());
  }
  cell->setModle(model);
  return cell;
}

double ZQRChatConsultingVC::heightForRow(uikit::TableView&, uikit::IndexPath indexPath) {
  const auto& model = arrChatItme.at(static_cast<size_t>(indexPath.section));
  if (model->strURl) return model->iamgeIsShu ? ZQRPicSHowCell::kRowHeight : ZQRPicShowHengCell::kRowHeight;
  if (model->isPrompt()) return ZQRChatPromptCell::kRowHeight;
  return heightForRowAtIndexPath(indexPath);
}

double ZQRChatConsultingVC::heightForRowAtIndexPath(uikit::IndexPath indexPath) {
  auto& model = *arrChatItme.at(static_cast<size_t>(indexPath.section));
  // A height other than 0 on the model is used as it stands; 0 sends the row to be measured at the
  // screen's width less the bubble margins.
  if (model.dealWithHeight != 0) return model.dealWithHeight;
  cellHeights_[indexPath.section] =
      ZQRChatItemCell::heightForModel(model, uikit::Screen::width() - kBubbleMargins);
  return static_cast<float>(cellHeights_[indexPath.section]);
}

bool ZQRChatConsultingVC::hasTimeHeader(int section) const {
  if (section < 0 || static_cast<size_t>(section) >= arrChatItme.size()) return false;
  const auto& model = *arrChatItme[static_cast<size_t>(section)];
  if (model.isPrompt()) return false;
  // Sections 0 and 1 show their time without a comparison, unless they are prompts. From section 2
  // on, the time of the row just before decides, whatever its kind, and a missing time is passed
  // on as an empty text.
  if (section < 2) return true;
  const auto& previous = *arrChatItme[static_cast<size_t>(section) - 1];
  return network::isPoorOneMinutesWithTheDataStr(model.time.value_or(""), previous.time.value_or(""));
}

double ZQRChatConsultingVC::heightForHeader(uikit::TableView&, int section) {
  // Height and view both ask hasTimeHeader, so space is reserved exactly where a header is built.
  return hasTimeHeader(section) ? kHeaderHeight : kNoHeaderHeight;
}

std::shared_ptr<uikit::View> ZQRChatConsultingVC::viewForHeader(uikit::TableView&, int section) {
  if (!hasTimeHeader(section)) return nullptr;
  const auto& model = *arrChatItme[static_cast<size_t>(section)];
  const double width = uikit::Screen::width();
  auto header = std::make_shared<uikit::View>(uikit::Rect{0, 0, width, kHeaderHeight});
  header->backgroundColor = uikit::Color::rgb(235, 235, 235);
  auto label = std::make_shared<uikit::Label>();
  label->font = uikit::Font::system(11);
  label->textColor = uikit::Color::white();
  label->backgroundColor = uikit::Color::rgb(207, 207, 207);
  uikit::makeCorner(*label, 2.5);
  label->setText("  " + model.time.value_or("") + "  ");
  label->sizeToFit();
  // Only the measured width is kept; the height is fixed at 20, so centred at 20 the label covers
  // 10 to 30 of the header. The blanks around the time serve as side padding.
  label->setFrame({0, 0, label->frame().width(), 20});
  label->setCenter({width / 2, 20});
  header->addSubview(label);
  return header;
}

void ZQRChatConsultingVC::didSelectRow(uikit::TableView& table, uikit::IndexPath indexPath) {
  const auto& model = arrChatItme.at(static_cast<size_t>(indexPath.section));
  if (model->strURl) {
    // Filled before the browser is made, since the browser asks this page for its pictures. The
    // list holds just the tapped picture, so there is nothing to page through.
    photos = {model->cacheData()};
    browser = std::make_shared<uikit::PhotoBrowser>(
        std::static_pointer_cast<uikit::PhotoBrowser::DataSource>(self()));
    browser->displayNavArrows = false;
    browser->alwaysShowControls = false;
    browser->delayToHideElements = 0;
    auto tap = std::make_shared<uikit::TapGestureRecognizer>();
    auto weak = std::weak_ptr<ZQRChatConsultingVC>(self());
    tap->addAction([weak](uikit::GestureRecognizer&) {
      if (auto page = weak.lock()) page->returnHere();
    });
    browser->view()->addGestureRecognizer(tap);
    present(browser, false);
  }
  // Runs for every kind of row, so no selection stays visible, not even after the browser closes.
  table.deselectRow(indexPath, true);
}

// --- photo browser

std::shared_ptr<uikit::Image> ZQRChatConsultingVC::photoAtIndex(uikit::PhotoBrowser&, size_t index) {
  // An index past the end gives no picture instead of reading outside the list.
  return index < photos.size() ? photos[index] : nullptr;
}

std::shared_ptr<uikit::Image> ZQRChatConsultingVC::thumbPhotoAtIndex(uikit::PhotoBrowser&, size_t index) {
  return index < thumbs.size() ? thumbs[index] : nullptr;
}

void ZQRChatConsultingVC::photoBrowserDidFinishModalPresentation(uikit::PhotoBrowser&) {
  dismiss(true);
  browser.reset();
}

void ZQRChatConsultingVC::returnHere() {
  if (!browser) return;
  // Taking the browser out of the member first means a second tap finds nothing to close. The
  // local pointer keeps it alive until dismiss returns, as the tap comes from the browser's own
  // view.
  auto shown = std::move(browser);
  browser.reset();
  shown->dismiss(false);
}

}  // namespace qf::web::chat
