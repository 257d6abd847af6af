#pragma once

#include <cstdint>
#include <string>

#include <nlohmann/json.hpp>

#include "model/ZQRModelMap.h"
#include "model/ZQRNetworkModel.h"

namespace qf::home {

// One answer of a risk question. `selected` is the only field the client
// writes: "true" when the user chose it, "false" otherwise.
class ZQRRiskQuestionOptionModel : public model::ZQRNetworkModel {
 public:
  std::string questionnaireInstanceId;
  std::string questionInstanceId;
  std::string optionId;
  std::string name;
  // Kept as received: a score that is not a number counts nothing.
  nlohmann::json score;
  nlohmann::json selected;
  // Follow-up questions; carried, never shown nor scored.
  nlohmann::json childQuestions;

  bool isSelected() const { return selected.is_string() && selected.get_ref<const std::string&>() == "true"; }
  void setSelected(bool on) { selected = on ? "true" : "false"; }
  int64_t scoreValue() const { return model::ZQRModelMap::integerOf(score).value_or(0); }

 protected:
  void describe(model::ZQRModelMap& map) override {
    ZQRNetworkModel::describe(map);
    map.beginClass();
    map.field("questionnaireInstanceId", questionnaireInstanceId);
    map.field("questionInstanceId", questionInstanceId);
    map.field("optionId", optionId);
    map.field("name", name);
    map.field("score", score);
    map.field("selected", selected);
    map.field("childQuestions", childQuestions);
  }
};

}  // namespace qf::home
