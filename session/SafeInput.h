#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/partners/SecurePasswordField.h"
#include "platform/ui/View.h"

namespace qf::uikit {
class ScrollView;
}

namespace qf::session {

class SafeKeyBoard;

// The six-box trade-password row. It shows a dot per typed digit, never the
// digits, and owns the keyboard that feeds it: the app's own keyboard, or
// in secure mode the secure keyboard component's field (invisible, it only
// takes the focus). It lifts the page's scroll view while the keyboard is up.
//
// Both modes keep one contract: after each typed or deleted digit
// `insertChangeBlock` runs with `max` up to date; the last box filled sets
// `max`, runs `borderBlock` once and closes the keyboard.
class SafeInput : public uikit::View, public platform::partners::SecurePasswordFieldDelegate {
 public:
  static constexpr double kHeight = 45;
  static constexpr int64_t kDotTagBase = 100;
  static constexpr double kLiftSeconds = 0.25;
  static constexpr size_t kKeyboardLength = 6;

  using Block = std::function<void(SafeInput&)>;

  static std::shared_ptr<SafeInput> initWithCount(size_t count, double y, bool loadFactor);
  using uikit::View::View;
  std::string className() const override { return "SafeInput"; }

  // Configures a secure field made elsewhere (certificate, own keyboard,
  // six characters, key order) and, with `loadFactor`, fetches its factor.
  // Nothing outside secure mode.
  static void configSafeFiled(const std::shared_ptr<platform::partners::SecurePasswordField>& field,
                              bool loadFactor = true);
  // Fetches the factor once, under the loading overlay, for every field.
  static void fetchFactorWithObjcs(const std::vector<std::shared_ptr<platform::partners::SecurePasswordField>>& fields);

  // `bottom`: the content y down to which the page must stay visible.
  void configBgScroll(const std::shared_ptr<uikit::ScrollView>& scroll, double bottom);

  void showKeyBoard();
  void resignKeyBoard();
  void reset();
  // The entry as requests send it: the digits, or the secure field's encrypted output.
  std::string outString() const;
  // The entry as two entries are compared: the digits, or the secure field's digest.
  std::string compareString() const;
  double keyBoardHeight() const;
  void tapAction();
  void inPutIndex();
  void inPutIndexWithNum(int) { inPutIndex(); }
  void clearIndex();
  void contentMore(bool more);
  void upScroll(bool up);

  void secureFieldDidChange(platform::partners::SecurePasswordField& field) override;

  bool max() const { return max_; }
  void setMax(bool max) { max_ = max; }
  size_t index() const { return index_; }
  size_t count() const { return count_; }
  double lift() const { return lift_; }
  bool hasNotShow() const { return hasNotShow_; }
  bool tapClose = false;
  Block borderBlock;
  Block insertChangeBlock;
  Block tapBlock;

  const std::shared_ptr<platform::partners::SecurePasswordField>& mfield() const { return mfield_; }
  const std::shared_ptr<SafeKeyBoard>& keyBoard() const { return keyBoard_; }

 private:
  void build(size_t count, double y);
  void factorChanged();
  std::shared_ptr<uikit::View> dot(size_t i);
  void runInsertChange();

  size_t count_ = 0;
  size_t index_ = 0;
  int lastLength_ = 0;
  std::weak_ptr<uikit::ScrollView> scroll_;
  double lift_ = 0;
  bool lifted_ = false;
  bool max_ = false;
  bool hasNotShow_ = false;
  std::shared_ptr<platform::partners::SecurePasswordField> mfield_;
  std::shared_ptr<SafeKeyBoard> keyBoard_;
};

}  // namespace qf::session
