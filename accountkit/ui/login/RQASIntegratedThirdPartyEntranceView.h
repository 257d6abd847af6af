#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/Button.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/View.h"

namespace qf::accountkit::ui {

inline constexpr const char* kThirdLoginSuperID = "ThirdLogin_SuperID";
inline constexpr const char* kThirdLoginQQ = "ThirdLogin_QQ";
inline constexpr const char* kThirdLoginWechat = "ThirdLogin_Wechat";
inline constexpr const char* kThirdLoginWeibo = "ThirdLogin_Weibo";
inline constexpr const char* kThirdLoginFacebook = "ThirdLogin_Facebook";
inline constexpr const char* kThirdLoginTwitter = "ThirdLogin_Twitter";
inline constexpr const char* kThirdLoginGoogle = "ThirdLogin_Google";

// The overlay that offers the partner logins the host registered for the
// kit's region, in one centred row, and reports the tapped partner's key.
// It is laid out once, when made.
class RQASIntegratedThirdPartyEntranceView : public uikit::View {
 public:
  static constexpr const char* kLayoutName = "RQASIntegratedThirdPartyEntranceView";
  static constexpr double kButtonSize = 47;

  // The keys of the partners listed for the current region and registration,
  // in display order.
  static std::vector<std::string> activeThirdLoginKeys();

  // A new panel from its kit layout; null when the layout yields none.
  static std::shared_ptr<RQASIntegratedThirdPartyEntranceView> instanceWithNib();
  static void registerLayout();
  std::string className() const override { return "RQASIntegratedThirdPartyEntranceView"; }

  std::function<void(const std::string& key)> thirdActionBlock;

  std::shared_ptr<uikit::View> mainView;
  std::shared_ptr<uikit::ImageView> cancelImageView;
  std::shared_ptr<uikit::Label> tipLabel;
  std::shared_ptr<uikit::View> separateLineView;
  // Partner key to its button, and key + "_Label" to its label.
  std::map<std::string, std::shared_ptr<uikit::Button>> allButtons;
  std::map<std::string, std::shared_ptr<uikit::Label>> allLabels;

  const std::vector<std::string>& keyArray() const { return keyArray_; }
  std::shared_ptr<uikit::Button> buttonFor(const std::string& key) const;
  std::shared_ptr<uikit::Label> labelFor(const std::string& key) const;

  void awakeFromNib();
  void partnerAction(const std::string& key);
  void singleTap(uikit::GestureRecognizer& recognizer);

 private:
  void layoutThirdPartyLogin();
  void restoreThirdLogin();
  void configConstraintBindDic();
  void setVerticalConstraint();
  void setHorizonConstraint();

  std::vector<std::string> keyArray_;
  std::map<std::string, std::shared_ptr<uikit::Button>> bindDic_;
  std::map<std::string, std::shared_ptr<uikit::Label>> labelBindDic_;
};

}  // namespace qf::accountkit::ui
