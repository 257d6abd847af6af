/*
 * Shows a user profile as a sectioned table whose controller is also the table's data source and
 * delegate. Row taps arrive in didSelectRow, while the action sheets, city chooser, image picker
 * and nickname field report back through the other delegate overrides. Section 0 has one tall row,
 * section 1 has four, and later sections have one each. Which of those later sections exist
 * follows from showSkip_ and supportedTouchId_, so the section tests, the row counts and the cells
 * must agree on the same numbering.
 */
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "accountkit/service/RQUserModel.h"
#include "accountkit/ui/base/RQASBaseViewController.h"
#include "accountkit/ui/profile/RQASCityChooseVC.h"
#include "accountkit/ui/widgets/RQASActionSheet.h"
#include "platform/media/ImagePickerController.h"
#include "platform/runtime/NotificationCenter.h"
#include "platform/ui/Button.h"
#include "platform/ui/DatePicker.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Switch.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TextField.h"

namespace qf::accountkit::ui {

// The kit's profile screen. After a registration (type 1) edits only enable
// Save, which sends them in one request and then closes the kit; in settings
// mode every confirmed edit is saved at once and change-password, the
// fingerprint switch and logout follow the profile rows. The labels on screen
// are the edit state.
class RQASUserInfoModifyViewController : public RQASBaseViewController,
                                         public uikit::TableView::DataSource,
                                         public uikit::TableView::Delegate,
                                         public RQActionSheetDelegate,
                                         public RQASCityChooseVCDelegate,
                                         public uikit::TextField::Delegate,
                                         public platform::media::ImagePickerControllerDelegate {
 public:
  // One delegate method, quorActionSheetActionAtIndex, receives the choices of both sheets and
  // gets just the sheet and an index. The two tags must therefore stay different, or an avatar
  // choice could not be told from a gender choice.
  static constexpr long kAvatarSheetTag = 1001;
  static constexpr long kGenderSheetTag = 1002;
  static constexpr int kBirthdayWheelTag = 101;
  static constexpr double kShowDuration = 0.3;
  static constexpr double kHideDuration = 0.2;
  // Passed as the scale to scaleImage, 0.3 turns a 1000 by 800 point image into 300 by 240 pixels,
  // because at scale 1 a point is one pixel. The pixel count grows with the square of this factor:
  // 0.6 would give four times as many pixels.
  static constexpr float kAvatarScale = 0.3f;
  // Encoded avatars of this many bytes or more are not uploaded.
  static constexpr size_t kAvatarLimit = 0x600000;

  // 1: after-registration mode; anything else: settings mode.
  static std::shared_ptr<RQASUserInfoModifyViewController> initWithType(long type);
  // Settings mode.
  static std::shared_ptr<RQASUserInfoModifyViewController> make() { return initWithType(0); }
  ~RQASUserInfoModifyViewController() override;
  std::string className() const override { return "RQASUserInfoModifyViewController"; }

  // True means the after-registration mode, in which the password, fingerprint and logout sections
  // do not exist.
  bool showSkip() const { return showSkip_; }
  bool supportedTouchId() const { return supportedTouchId_; }
  bool touchIdOn() const { return touchIdOn_; }
  const std::shared_ptr<RQUserModel>& usermodel() const { return usermodel_; }
  // This accessor and the view accessors after it return references to the controller's own
  // pointers, which start out null. Test the pointer before use, and copy the shared_ptr if the
  // view has to outlive the controller.
  const std::shared_ptr<uikit::TableView>& myTableView() const { return myTableView_; }
  const std::shared_ptr<uikit::ImageView>& headimage() const { return headimage_; }
  const std::shared_ptr<uikit::Button>& saveButton() const { return saveButton_; }
  const std::shared_ptr<uikit::TextField>& nicknameLabel() const { return nicknameLabel_; }
  const std::shared_ptr<uikit::Label>& sexLabel() const { return sexLabel_; }
  const std::shared_ptr<uikit::Label>& dateLabel() const { return dateLabel_; }
  const std::shared_ptr<uikit::Label>& addressLabel() const { return addressLabel_; }
  const std::shared_ptr<RQASCityChooseVC>& citychoose() const { return citychoose_; }
  const std::shared_ptr<uikit::Button>& dateview() const { return dateview_; }
  const std::shared_ptr<uikit::View>& datePicker() const { return datePicker_; }
  const std::shared_ptr<uikit::DatePicker>& dateP() const { return dateP_; }
  const std::shared_ptr<uikit::View>& barStrip() const { return barStrip_; }

  // 110 from system version 9 on, 140 before.
  static double birthdayWheelHeight();

  void skipButtonButtonPressed();
  void saveButtonAction();
  void dateSaveButtonAction();
  void hideDatePicker();
  void switchAction(uikit::Switch& sender);
  void userInfoDidUpdate(const platform::Notification& note);
  void showheadImageSheet();
  void LocalPhoto();
  void takePhoto();
  void updateUserInfoModel();
  // The image redrawn at `scale` times its point size, at scale 1.
  static std::shared_ptr<uikit::Image> scaleImage(const std::shared_ptr<uikit::Image>& image, float scale);

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;

  int numberOfSections(uikit::TableView&) override;
  // The count depends on nothing but the section number, not on the mode. A new section gets one
  // row unless it is added here.
  int numberOfRows(uikit::TableView&, int section) override { return section == 1 ? 4 : 1; }
  std::shared_ptr<uikit::TableViewCell> cellForRow(uikit::TableView&, uikit::IndexPath indexPath) override;
  // The 44 points match the fixed layout of RQASUserInfoTableViewCell, whose lower lines sit at y
  // 43 with height 1 and whose switch is centred on y 22. Changing this height means moving those
  // views too.
  double heightForRow(uikit::TableView&, uikit::IndexPath ip) override { return ip.section == 0 ? 80 : 44; }
  // The section number is ignored, so the first section has the same 10 point gap above it as the
  // rest.
  double heightForHeader(uikit::TableView&, int) override { return 10; }
  std::shared_ptr<uikit::View> viewForHeader(uikit::TableView&, int section) override;
  void didSelectRow(uikit::TableView&, uikit::IndexPath indexPath) override;

  void quorActionSheetActionAtIndex(RQASActionSheet& sheet, long index) override;
  void addressSaveButtonAction(const std::string& province, const std::string& city) override;
  bool textFieldShouldBeginEditing(uikit::TextField&) override;
  void imagePickerDidFinishPicking(platform::media::ImagePickerController& picker,
                                   const platform::media::PickedMedia& media) override;
  void imagePickerDidCancel(platform::media::ImagePickerController& picker) override;

 private:
  std::shared_ptr<RQASUserInfoModifyViewController> self();
  void enableSave();
  void openNicknameEditor();
  void showGenderSheet();
  void showDatePicker();
  void buildDatePicker();
  void showCityChooser();
  void checkRegionData();
  void changePassword();
  void confirmLogout();
  void offerFingerprintLogin();
  void presentPicker(platform::media::ImagePickerController::SourceType source);
  void uploadAvatar(const std::vector<uint8_t>& data, const std::shared_ptr<uikit::Image>& picture);
  void resizeNicknameField();
  // The settings mode's row kinds by section.
  bool isPasswordSection(int section) const { return !showSkip_ && section == 2; }
  // With fingerprint support the settings sections run 2 password, 3 switch, 4 logout. Without it
  // this is false for all sections and 3 becomes logout.
  bool isTouchIdSection(int section) const { return !showSkip_ && supportedTouchId_ && section == 3; }
  // Logout comes last, so its number moves with supportedTouchId_: 4 when the switch row is
  // present, 3 when it is not. A section inserted before it has to shift both numbers.
  bool isLogoutSection(int section) const { return !showSkip_ && section == (supportedTouchId_ ? 4 : 3); }

  // This flag and supportedTouchId_ decide what a section number means. Changing either while the
  // table is on screen needs a reload: if support goes from false to true, section 3 turns from
  // logout into the switch row.
  bool showSkip_ = false;
  bool supportedTouchId_ = false;
  bool touchIdOn_ = false;
  std::shared_ptr<RQUserModel> usermodel_;
  std::shared_ptr<uikit::TableView> myTableView_;
  std::shared_ptr<uikit::ImageView> headimage_;
  std::shared_ptr<uikit::Button> saveButton_;
  std::shared_ptr<uikit::TextField> nicknameLabel_;
  std::shared_ptr<uikit::Label> sexLabel_, dateLabel_, addressLabel_;
  std::string sexStr_;
  // An unset optional is distinct from an empty string, so a region that was never filled in can
  // be told from one that is blank.
  std::optional<std::string> province_, city_;
  std::shared_ptr<RQASCityChooseVC> citychoose_;
  // Despite the similar names these are three different things: dateview_ is a button, datePicker_
  // a plain view, and dateP_ the actual date picker control.
  std::shared_ptr<uikit::Button> dateview_;
  std::shared_ptr<uikit::View> datePicker_;
  std::shared_ptr<uikit::DatePicker> dateP_;
  std::shared_ptr<uikit::View> barStrip_;
  std::shared_ptr<RQASActionSheet> genderSheet_;
  std::shared_ptr<platform::ObserverToken> updateObserver_;
  // The kit navigation the last save started in.
  std::weak_ptr<uikit::NavigationController> kitNavigation_;
};

}  // namespace qf::accountkit::ui
