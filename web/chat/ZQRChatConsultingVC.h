#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/media/ImagePickerController.h"
#include "platform/runtime/NotificationCenter.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/LayoutConstraint.h"
#include "platform/ui/PhotoBrowser.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TextView.h"
#include "shell/pages/ZQRBaseViewController.h"
#include "ui/ZQRPlRefreshNormalHeader.h"
#include "web/chat/ZQRChatAcceptModel.h"
#include "web/chat/ZQREmojiView.h"
#include "web/chat/ZQRInputBox.h"

namespace qf::web::chat {

// The customer-service chat: the conversation as one table section per
// message with time headers, a text box taking emoji codes from its panel,
// pictures from the camera or the library, older history from the store on
// a pull, and pictures full screen on a tap. The connection is the chat
// engine's; the page only tells it what to send. Main thread only.
class ZQRChatConsultingVC : public shell::ZQRBaseViewController,
                            public uikit::TableView::DataSource,
                            public uikit::TableView::Delegate,
                            public uikit::TextView::Delegate,
                            public platform::media::ImagePickerControllerDelegate,
                            public uikit::PhotoBrowser::DataSource {
 public:
  static constexpr const char* kClassName = "ZQRChatConsultingVC";
  static constexpr const char* kConnectingTitle = "连接中...";
  static constexpr const char* kOnlineTitle = "在线客服";
  static constexpr const char* kNoCameraMessage = "摄像头不可用";
  static constexpr const char* kNoCameraButton = "取消";
  static constexpr const char* kKeyboardImage = "keybicon";
  static constexpr int64_t kEmojiTag = ZQRInputBox::kEmojiTag;
  static constexpr int64_t kKeyboardTag = 20;
  static constexpr int64_t kNoCursor = 1000000;
  static constexpr int kHistoryPageSize = 15;
  static constexpr double kHeaderHeight = 30;
  static constexpr double kNoHeaderHeight = 0.1;
  static constexpr double kFooterHeight = 0.1;
  // The text box grows with its text below this content height.
  static constexpr double kGrowLimit = 100;
  static constexpr double kTextMargin = 12;
  static constexpr double kLayoutAnimation = 0.25;
  // What the bubbles may not use of the screen's width.
  static constexpr double kBubbleMargins = 64 + 46;
  static constexpr double kFirstUploadQuality = 0.1;

  ZQRChatConsultingVC();
  ~ZQRChatConsultingVC() override;
  std::string className() const override { return kClassName; }

  void setBaseUrl(std::optional<std::string> url) { baseUrl_ = std::move(url); }
  const std::optional<std::string>& baseUrl() const { return baseUrl_; }

  void viewDidLoad() override;
  void viewDidLayoutSubviews() override;
  // Taken off its stack, the page closes the chat it opened at once (a
  // chat page opened meanwhile keeps its own): what the chat server still
  // had queued (decodings, its page's runs) goes unrun.
  void willMoveToParent(uikit::ViewController* parent) override;

  // Adds a message to the conversation or confirms a sent one by its echo.
  void receiveMessage(const std::shared_ptr<ZQRChatAcceptModel>& model, bool isLocal);
  void sendMessage();
  void loadLocationData();
  void mTableViewReloadate();

  // Emoji panel and keyboard.
  void receiveEmoji(const std::string& code);
  void createEmojiView();
  void btnEmojiClick(uikit::Button& button);
  void btnSelectPic();
  void registKeyBoardNotF();
  void keyboardWillShow(const platform::Notification& note);
  void keyboardWillHide(const platform::Notification& note);
  void scrollViewWillBeginDragging(uikit::ScrollView& scrollView) override;

  // Pictures.
  void imagePickerDidFinishPicking(platform::media::ImagePickerController& picker,
                                   const platform::media::PickedMedia& media) override;
  void updateModel(const std::shared_ptr<ZQRChatAcceptModel>& model, bool success);
  // The picture turned upright (its pixels redrawn); the same picture when
  // it already is, none for none.
  static std::shared_ptr<uikit::Image> fixOrientation(const std::shared_ptr<uikit::Image>& picture);

  // Text box.
  bool shouldChangeText(uikit::TextView& textView, uikit::TextRange range, const std::string& text) override;
  void textViewDidChangeSelection(uikit::TextView& textView) override;

  // Table.
  int numberOfSections(uikit::TableView&) override { return static_cast<int>(arrChatItme.size()); }
  int numberOfRows(uikit::TableView&, int) override { return 1; }
  std::shared_ptr<uikit::TableViewCell> cellForRow(uikit::TableView& table, uikit::IndexPath indexPath) override;
  double heightForRow(uikit::TableView& table, uikit::IndexPath indexPath) override;
  double heightForHeader(uikit::TableView& table, int section) override;
  std::shared_ptr<uikit::View> viewForHeader(uikit::TableView& table, int section) override;
  double heightForFooter(uikit::TableView&, int) override { return kFooterHeight; }
  void didSelectRow(uikit::TableView& table, uikit::IndexPath indexPath) override;
  // The height of a text row, measured once per message.
  double heightForRowAtIndexPath(uikit::IndexPath indexPath);

  // Photo browser.
  size_t numberOfPhotosInPhotoBrowser(uikit::PhotoBrowser&) override { return photos.size(); }
  std::shared_ptr<uikit::Image> photoAtIndex(uikit::PhotoBrowser&, size_t index) override;
  std::shared_ptr<uikit::Image> thumbPhotoAtIndex(uikit::PhotoBrowser&, size_t index) override;
  void photoBrowserDidFinishModalPresentation(uikit::PhotoBrowser& browser) override;
  void returnHere();

  // Outlets.
  std::shared_ptr<uikit::TableView> mTableView;
  std::shared_ptr<ZQRInputBox> inputBox;
  std::shared_ptr<uikit::TextView> inputBox_textView;
  std::shared_ptr<uikit::Button> inputBox_BtnEmoji;
  std::shared_ptr<uikit::Button> inputBox_BtnPic;
  std::shared_ptr<uikit::LayoutConstraint> inputBoxHeight;
  std::shared_ptr<uikit::LayoutConstraint> bottomNumber;

  std::vector<std::shared_ptr<ZQRChatAcceptModel>> arrChatItme;
  std::shared_ptr<ZQREmojiView> emojiView;
  bool isClickEmjion = false;
  int64_t locationDelet = kNoCursor;
  bool isNeedMoveCursor = false;
  std::map<int, double>& cellHeights() { return cellHeights_; }
  std::shared_ptr<uikit::PhotoBrowser> browser;
  std::vector<std::shared_ptr<uikit::Image>> photos;
  std::vector<std::shared_ptr<uikit::Image>> thumbs;
  const std::shared_ptr<ui::ZQRPullDownRefreshHeader>& refreshHeader() const { return refreshHeader_; }

 private:
  std::shared_ptr<ZQRChatConsultingVC> self() {
    return std::static_pointer_cast<ZQRChatConsultingVC>(shared_from_this());
  }
  void setConnected(bool connected);
  // Rows 0 and 1 have one, later rows after a pause of more than 1000 s;
  // prompts never.
  bool hasTimeHeader(int section) const;
  // Appends the model and tells the table, in one task.
  void appendRow(const std::shared_ptr<ZQRChatAcceptModel>& model);
  // The echo's row, confirmed; false when no row holds its clientMsgId.
  bool confirmEcho(const ZQRChatAcceptModel& echo);
  // The listed row of the same stored message becomes `model`; false when
  // none is listed.
  bool replaceListed(const std::shared_ptr<ZQRChatAcceptModel>& model);
  void layoutNow();
  void layoutAnimated();
  // The text box's height follows its text while that is short.
  void fitTextBox();
  void showPanel(bool shown);
  void setEmojiButton(int64_t tag);
  void pictureSource(int choice);
  void presentPicker(platform::media::ImagePickerController::SourceType source);

  std::optional<std::string> baseUrl_;
  std::map<int, double> cellHeights_;
  std::shared_ptr<ui::ZQRPullDownRefreshHeader> refreshHeader_;
  // The oldest row the history has given so far: no page starts before it.
  std::shared_ptr<ZQRChatAcceptModel> historyEnd_;
  std::vector<std::shared_ptr<platform::ObserverToken>> observers_;
  // The chat this page opened, the only one it closes.
  std::optional<uint64_t> chat_;
};

}  // namespace qf::web::chat
