#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "features/home/client/ZQRRiskQuestionOptionModel.h"
#include "model/ZQRModelMap.h"
#include "model/ZQRNetworkModel.h"

namespace qf::home {

// One question of the risk questionnaire. `questionType` 1 has no answer
// controls, 3 is multiple choice, any other value single choice.
class ZQRRiskQuestionModel : public model::ZQRNetworkModel {
 public:
  static constexpr int64_t kTypeNoControls = 1;
  static constexpr int64_t kTypeMultiple = 3;

  std::string questionnaireInstanceId;
  std::string questionInstanceId;
  std::string questionId;
  std::string name;
  nlohmann::json questionType;
  nlohmann::json answerType;
  nlohmann::json answerLength;
  std::optional<std::vector<ZQRRiskQuestionOptionModel>> options;

  int64_t type() const { return model::ZQRModelMap::integerOf(questionType).value_or(0); }
  size_t optionCount() const { return options ? options->size() : 0; }
  // A question without controls cannot be answered, so it counts as answered.
  bool answered() const {
    if (type() == kTypeNoControls) return true;
    if (!options) return false;
    for (const auto& option : *options) {
      if (option.isSelected()) return true;
    }
    return false;
  }

 protected:
  void describe(model::ZQRModelMap& map) override {
    ZQRNetworkModel::describe(map);
    map.beginClass();
    map.field("questionnaireInstanceId", questionnaireInstanceId);
    map.field("questionInstanceId", questionInstanceId);
    map.field("questionId", questionId);
    map.field("name", name);
    map.field("questionType", questionType);
    map.field("answerType", answerType);
    map.field("answerLength", answerLength);
    map.models("options", options);
  }
};

}  // namespace qf::home
