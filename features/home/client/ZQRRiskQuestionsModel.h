/*
 * Holds the risk questionnaire and the reply to a saved result. The questionnaire owns its
 * questions, which own their options, and a choice is recorded in an option's `selected`, so the
 * answers travel with this one object. Both types list their fields in `describe`, base model
 * first.
 */
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "features/home/client/ZQRRiskQuestionModel.h"
#include "model/ZQRModelMap.h"
#include "model/ZQRNetworkModel.h"

namespace qf::home {

// The risk questionnaire; the user's answers live in its options.
class ZQRRiskQuestionsModel : public model::ZQRNetworkModel {
 public:
  std::string instanceId;
  std::string title;
  std::string provider;
  std::string desc;
  // Empty optional when there is no list, which differs from a list without questions;
  // `questionCount` gives 0 for both.
  std::optional<std::vector<ZQRRiskQuestionModel>> questions;

  size_t questionCount() const { return questions ? questions->size() : 0; }

 protected:
  void describe(model::ZQRModelMap& map) override {
    ZQRNetworkModel::describe(map);
    map.beginClass();
    map.field("instanceId", instanceId);
    map.field("title", title);
    map.field("provider", provider);
    map.field("desc", desc);
    map.models("questions", questions);
  }
};

// The reply of a saved risk result: `result` 1 means saved.
class ZQRRiskResultCommitModel : public model::ZQRNetworkModel {
 public:
  nlohmann::json result;

  // `integerOf` yields an optional, and an empty one never equals 1, so a result without an
  // integer reading counts as not saved.
  bool saved() const { return model::ZQRModelMap::integerOf(result) == 1; }

 protected:
  void describe(model::ZQRModelMap& map) override {
    ZQRNetworkModel::describe(map);
    map.beginClass();
    map.field("result", result);
  }
};

}  // namespace qf::home
