#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/ui/Label.h"

namespace qf::ui {

// A label that fades on every text change and can count a figure up in
// 10 ms steps before settling on a prepared final text.
class LoadLabel : public uikit::Label {
 public:
  static constexpr double kStep = 0.01;
  using Label::Label;
  std::string className() const override { return "LoadLabel"; }

  const std::string& cacheStr() const { return cacheStr_; }
  void setCacheStr(const std::string& text) { cacheStr_ = text; }
  int64_t intNum() const { return intNum_; }
  void setIntNum(int64_t n) { intNum_ = n; }
  int64_t flotNum() const { return flotNum_; }
  void setFlotNum(int64_t n) { flotNum_ = n; }

  // Fades out in 0.25 s, takes the text, fades back in 0.25 s.
  void setText(const std::string& text);
  // Counts 0 .. count - 1 (or -count down to 2 for a negative count), then
  // shows cacheStr and records the new parts. The decimal count is unused.
  void actWithCount(int64_t count, int64_t floatCount, bool hasFloat, int64_t newIntNum, int64_t newFloatNum);

 private:
  struct Count {
    uint64_t steps;
    bool up;
    bool hasFloat;
    int64_t newIntNum;
    int64_t newFloatNum;
  };
  static void scheduleStep(const std::shared_ptr<LoadLabel>& self, const Count& run, uint64_t k);
  void countStep(const Count& run, uint64_t k);
  std::string cacheStr_;
  int64_t intNum_ = 0;
  int64_t flotNum_ = 0;
};

}  // namespace qf::ui
